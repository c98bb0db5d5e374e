// The output file, replaced only once it is complete.
#ifndef KESTRUNE_IO_OUTPUT_FILE_H_
#define KESTRUNE_IO_OUTPUT_FILE_H_

#include <memory>
#include <string>
#include <string_view>

#include "base/byte_stream.h"
#include "base/status.h"

namespace kestrune {

// Writes go to a new temporary file in the output's folder, which Commit() renames over the
// output after every byte is written and synced; until then an existing output stays as it was,
// and a failed or abandoned output leaves nothing behind. Where that cannot be done the output is
// written in place, as a plain create would: when it is not a regular file (a device or a FIFO)
// and when its folder refuses a new file but the output itself may be written.
//
// An existing output keeps its permission bits; a symlink keeps pointing at its target, whose
// content is replaced. An output that may not be written fails as a plain create would.
class OutputFile : public ByteSink {
 public:
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile() override;  // an output not committed is abandoned

  static Result<std::unique_ptr<OutputFile>> Create(std::string path);

  Status Append(std::string_view bytes) override;

  // Makes the written bytes the output's content.
  Status Commit();

 private:
  OutputFile() = default;
  void Abandon();

  std::string path_;  // the output as named
#ifdef _WIN32
  std::wstring target_;     // the file to replace: the output, or what its link points at
  std::wstring temporary_;  // empty when writing in place
  bool replace_ = false;    // the target exists, and the temporary file replaces it
  void* handle_ = nullptr;  // a HANDLE
#else
  std::string target_;     // the file to replace: the output, or what its symlink points at
  std::string temporary_;  // empty when writing in place
  int fd_ = -1;
#endif
};

// Removes the temporary file of an output being written, if there is one. Safe to call from a
// signal handler; the driver calls it when the run is interrupted.
void RemovePendingOutput();

}  // namespace kestrune

#endif  // KESTRUNE_IO_OUTPUT_FILE_H_
