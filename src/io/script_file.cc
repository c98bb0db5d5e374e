#include "io/script_file.h"

#include <string>
#include <utility>

#include "io/io_failure.h"

namespace kestrune {

Result<std::unique_ptr<ScriptFile>> ScriptFile::Open(std::string_view path) {
  Result<InputFile> file = InputFile::Open(path, false, FailureSite::kOpenScript);
  if (!file.ok()) return std::move(file).status();
  // A folder opens for reading on some systems, but it is no script.
  Result<FileInfo> info = file.value().Stat(FailureSite::kStatScript);
  if (!info.ok()) return std::move(info).status();
  if (info.value().directory) {
    Status failure = FailUnhandled(kIoAccessDenied, FailureSite::kOpenScript);
    // Appended, not added up: g++ 12 at -O3 warns falsely of overlapping copies in "..." + text.
    std::string hint = "\"";
    failure.AddHint(hint.append(path).append("\" is a folder, not a script"));
    return failure;
  }
  return std::unique_ptr<ScriptFile>(new ScriptFile(std::move(file).value()));
}

Result<std::size_t> ScriptFile::Read(char* buffer, std::size_t size) {
  Result<std::size_t> got = file_.ReadSome(buffer, size, FailureSite::kReadScript);
  if (got.ok() && !(saw_line_feed_ && saw_carriage_return_)) {
    const std::string_view bytes(buffer, got.value());
    saw_line_feed_ = saw_line_feed_ || bytes.find('\n') != std::string_view::npos;
    saw_carriage_return_ = saw_carriage_return_ || bytes.find('\r') != std::string_view::npos;
  }
  return got;
}

Status ScriptFile::Close() { return file_.Close(FailureSite::kCloseScript); }

}  // namespace kestrune
