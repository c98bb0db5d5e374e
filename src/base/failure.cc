#include "base/failure.h"

#include <utility>

namespace kestrune {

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
  return Status::Failure(FailureKind::kInOut, platform_error,
                         "I/O error " + std::to_string(platform_error),
                         static_cast<std::uint32_t>(site));
}

Status FailOutOfMemory(FailureSite site) {
  return Status::OutOfMemory(static_cast<std::uint32_t>(site));
}

Status FailWith(std::string message) {
  return Status::Failure(FailureKind::kCheck, 0, std::move(message));
}

}  // namespace kestrune
