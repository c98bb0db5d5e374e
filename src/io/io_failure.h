// The failures of a file operation and of memory, the places where they happen, and the message
// each one carries.
#ifndef KESTRUNE_IO_IO_FAILURE_H_
#define KESTRUNE_IO_IO_FAILURE_H_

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

// The places where a file operation or an allocation can fail, each its own number, kept in the
// failure as its site: a report can name the place that failed (kestrune's shows a code location
// of its own for each, cli/report.h).
enum class FailureSite : std::uint32_t {
  kOpenScript = 1,
  kStatScript,
  kReadScript,
  kCloseScript,
  kMeasureBlockFile,
  kCloseMeasuredBlockFile,
  kOpenCopiedBlockFile,
  kStatCopiedBlockFile,
  kReadCopiedBlockFile,
  kCloseCopiedBlockFile,
  kCreateOutput,
  kWriteOutput,
  kSyncOutput,
  kCloseOutput,
  kReplaceOutput,
  kAllocate,
};

// What the program was doing at `site`, for a person: "open the script", "write the output", ...
std::string_view FailureSiteAction(FailureSite site);

// The message of an I/O failure code: "File not found" for 2, ..., "I/O error N" for a code
// without a text of its own.
std::string IoFailureMessage(int code);

// A failed file operation: kind kInOut, message by `code`.
Status FailUnhandled(int io_code, FailureSite site);

// The same for a platform error that has no failure code of its own: "I/O error N", even where N
// equals one of the codes above.
Status FailUnhandledPlatformError(int platform_error, FailureSite site);

// Exhausted memory: kind kOutOfMemory, "Out of memory".
Status FailOutOfMemory(FailureSite site);

}  // namespace kestrune

#endif  // KESTRUNE_IO_IO_FAILURE_H_
