// The parts of the file operations that are the same on every platform.
#include "io/file_access.h"

#include <string>
#include <utility>

namespace kestrune {

Status InputFile::ReadExactly(char* buffer, std::size_t size, FailureSite site) {
  while (size > 0) {
    Result<std::size_t> got = ReadSome(buffer, size, site);
    if (!got.ok()) return std::move(got).status();
    if (got.value() == 0) {
      Status failure = FailUnhandled(kIoReadBeyondEnd, site);
      failure.AddHint("cannot " + std::string(FailureSiteAction(site)) + " \"" + path_ +
                      "\": it ended " + std::to_string(size) + " bytes early");
      return failure;
    }
    buffer += got.value();
    size -= got.value();
  }
  return Status();
}

}  // namespace kestrune
