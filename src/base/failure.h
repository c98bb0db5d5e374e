// The failures of a file operation and of memory, and the message each one is reported with.
#ifndef KESTRUNE_BASE_FAILURE_H_
#define KESTRUNE_BASE_FAILURE_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "base/status.h"

namespace kestrune {

// I/O failure codes. Codes 2 to 5 stand for the platform's own errors of that meaning; 100 and 101
// are made by the file operations themselves when a whole-block read or write comes up short.
// Any other number is a platform error shown as "I/O error N".
enum IoFailureCode : int {
  kIoFileNotFound = 2,
  kIoInvalidFilename = 3,
  kIoTooManyOpenFiles = 4,
  kIoAccessDenied = 5,
  kIoReadBeyondEnd = 100,
  kIoDiskFull = 101,
};

// Fixed numbers of the places where a file operation or an allocation can fail; the two-line
// report shows the number as its code location, so a report names the place that failed.
enum class FailureSite : std::uint32_t {
  kOpenScript = 0x00401010,
  kStatScript = 0x00401020,
  kReadScript = 0x00401030,
  kCloseScript = 0x00401040,
  kMeasureBlockFile = 0x00402010,
  kCloseMeasuredBlockFile = 0x00402020,
  kOpenCopiedBlockFile = 0x00403010,
  kStatCopiedBlockFile = 0x00403020,
  kReadCopiedBlockFile = 0x00403030,
  kCloseCopiedBlockFile = 0x00403040,
  kCreateOutput = 0x00404010,
  kWriteOutput = 0x00404020,
  kSyncOutput = 0x00404030,
  kCloseOutput = 0x00404040,
  kReplaceOutput = 0x00404050,
  kAllocate = 0x00405010,
};

// What the program was doing at `site`, for a person: "open the script", "write the output", ...
std::string_view FailureSiteAction(FailureSite site);

// The message of an I/O failure code: "File not found" for 2, ..., "I/O error N" for a code
// without a text of its own.
std::string IoFailureMessage(int code);

// `FailUnhandled` for a failed file operation: kind EInOutError, message by `code`.
Status FailUnhandled(int io_code, FailureSite site);

// `FailUnhandled` for a platform error that has no failure code of its own: "I/O error N", even
// where N equals one of the codes above.
Status FailUnhandledPlatformError(int platform_error, FailureSite site);

// `FailUnhandled` for exhausted memory: kind EOutOfMemory, "Out of memory".
Status FailOutOfMemory(FailureSite site);

// `FailWith`: a report that is its message alone (the consistency checks).
Status FailWith(std::string message);

}  // namespace kestrune

#endif  // KESTRUNE_BASE_FAILURE_H_
