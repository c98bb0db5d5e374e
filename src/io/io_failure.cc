/*
 * Turns failure codes and failure sites into wording and into Status values. The Fail functions
 * store the site in the Status as a plain number, next to the code and its message, while
 * FailureSiteAction separately supplies the words for a site. No state is kept and no system error
 * is read here, so callers pass the error number in.
 */
#include "io/io_failure.h"

namespace kestrune {

std::string_view FailureSiteAction(FailureSite site) {
  switch (site) {
    case FailureSite::kOpenScript:
      return "open the script";
    case FailureSite::kStatScript:
      return "look at the script";
    case FailureSite::kReadScript:
      return "read the script";
    case FailureSite::kCloseScript:
      return "close the script";
    case FailureSite::kMeasureBlockFile:
      return "open the block file";
    case FailureSite::kCloseMeasuredBlockFile:
      return "close the block file";
    // These three sites share one phrase, so only the site number tells which step of the copy
    // failed.
    case FailureSite::kOpenCopiedBlockFile:
    case FailureSite::kStatCopiedBlockFile:
    case FailureSite::kReadCopiedBlockFile:
      return "copy the block file";
    case FailureSite::kCloseCopiedBlockFile:
      return "close the block file";
    case FailureSite::kCreateOutput:
      return "create the output";
    case FailureSite::kWriteOutput:
      return "write the output";
    case FailureSite::kSyncOutput:
      return "save the output";
    case FailureSite::kCloseOutput:
      return "close the output";
    // Incomplete by itself: like "work on" below, it needs an object after it.
    case FailureSite::kReplaceOutput:
      return "put the output in place of";
    case FailureSite::kAllocate:
      return "allocate memory";
  }
  // Reached only by a value that matches no case, such as an integer cast to FailureSite.
  return "work on";
}

std::string IoFailureMessage(int code) {
  switch (code) {
    case kIoFileNotFound:
      return "File not found";
    case kIoInvalidFilename:
      return "Invalid filename";
    case kIoTooManyOpenFiles:
      return "Too many open files";
    case kIoAccessDenied:
      return "File access denied";
    case kIoReadBeyondEnd:
      return "Read beyond end of file";
    case kIoDiskFull:
      return "Disk full";
    default:
      return "I/O error " + std::to_string(code);
  }
}

Status FailUnhandled(int io_code, FailureSite site) {
  return Status::Failure(FailureKind::kInOut, io_code, IoFailureMessage(io_code),
                         static_cast<std::uint32_t>(site));
}

Status FailUnhandledPlatformError(int platform_error, FailureSite site) {
  // Bypasses IoFailureMessage: platform error 5 reads "I/O error 5" here, but "File access denied"
  // through FailUnhandled.
  return Status::Failure(FailureKind::kInOut, platform_error,
                         "I/O error " + std::to_string(platform_error),
                         static_cast<std::uint32_t>(site));
}

Status FailOutOfMemory(FailureSite site) {
  return Status::OutOfMemory(static_cast<std::uint32_t>(site));
}

}  // namespace kestrune
