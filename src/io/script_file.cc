#include "io/script_file.h"

#include <utility>

#include "base/failure.h"

namespace kestrune {

Result<std::unique_ptr<ScriptFile>> ScriptFile::Open(std::string_view path) {
  Result<InputFile> file = InputFile::Open(path, false, FailureSite::kOpenScript);
  if (!file.ok()) return std::move(file).status();
  // A folder opens for reading on some systems, but it is no script.
  Result<FileInfo> info = file.value().Stat(FailureSite::kStatScript);
  if (!info.ok()) return std::move(info).status();
  if (info.value().directory) return FailUnhandled(kIoAccessDenied, FailureSite::kOpenScript);
  return std::unique_ptr<ScriptFile>(new ScriptFile(std::move(file).value()));
}

Result<std::size_t> ScriptFile::Read(char* buffer, std::size_t size) {
  return file_.ReadSome(buffer, size, FailureSite::kReadScript);
}

Status ScriptFile::Close() { return file_.Close(FailureSite::kCloseScript); }

}  // namespace kestrune
