// The description script as a file on disk, read as a byte source.
#ifndef KESTRUNE_IO_SCRIPT_FILE_H_
#define KESTRUNE_IO_SCRIPT_FILE_H_

#include <memory>
#include <string_view>

#include "base/byte_stream.h"
#include "base/status.h"
#include "io/file_access.h"

namespace kestrune {

class ScriptFile : public ByteSource {
 public:
  // Opens the script at `path`, named as given (a relative name is taken from the current
  // folder). A missing file is "File not found", a folder is refused as "File access denied".
  static Result<std::unique_ptr<ScriptFile>> Open(std::string_view path);

  Result<std::size_t> Read(char* buffer, std::size_t size) override;
  Status Close() override;

  // Whether the bytes read so far hold LF bytes but no CR: a script written with Unix line ends,
  // which reads as one long line.
  bool OnlyLineFeeds() const { return saw_line_feed_ && !saw_carriage_return_; }
  const std::string& path() const { return file_.path(); }

 private:
  explicit ScriptFile(InputFile file) : file_(std::move(file)) {}

  InputFile file_;
  bool saw_line_feed_ = false;
  bool saw_carriage_return_ = false;
};

}  // namespace kestrune

#endif  // KESTRUNE_IO_SCRIPT_FILE_H_
