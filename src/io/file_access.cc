// The parts of the file operations that are the same on every platform.
#include "io/file_access.h"

#include <string>
#include <utility>

namespace kestrune {
namespace {

// How every hint of a failed file operation begins: `cannot ACTION "`.
std::string HintStart(FailureSite site) {
  std::string start = "cannot ";
  return start.append(FailureSiteAction(site)).append(" \"");
}

}  // namespace

std::string IoFailureHint(FailureSite site, std::string_view path, std::string_view reason) {
  // Appended, not added up: g++ 12 at -O3 warns falsely of overlapping copies in "..." + text.
  return HintStart(site).append(path).append("\": ").append(reason);
}

std::string IoFailureReason(const Status& status) {
  const std::string start = HintStart(static_cast<FailureSite>(status.site()));
  for (const std::string& hint : status.hints()) {
    if (hint.compare(0, start.size(), start) != 0) continue;
    // The path may hold anything, the reason no quote: the last `": ` ends the path.
    const std::size_t end = hint.rfind("\": ");
    if (end != std::string::npos && end >= start.size()) return hint.substr(end + 3);
  }
  return std::string();
}

std::string FailureReason(const Status& status) {
  std::string reason = IoFailureReason(status);
  return reason.empty() ? status.message() : reason;
}

Status InputFile::ReadExactly(char* buffer, std::size_t size, FailureSite site) {
  while (size > 0) {
    Result<std::size_t> got = ReadSome(buffer, size, site);
    if (!got.ok()) return std::move(got).status();
    if (got.value() == 0) {
      Status failure = FailUnhandled(kIoReadBeyondEnd, site);
      failure.AddHint(
          IoFailureHint(site, path_, "it ended " + std::to_string(size) + " bytes early"));
      return failure;
    }
    buffer += got.value();
    size -= got.value();
  }
  return Status();
}

}  // namespace kestrune
