// The program's file operations on the platform: raw bytes, no conversion, every result checked,
// and every failure turned into the I/O failure it is reported as.
#ifndef KESTRUNE_IO_FILE_ACCESS_H_
#define KESTRUNE_IO_FILE_ACCESS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/status.h"
#include "io/io_failure.h"

namespace kestrune {

// The failure of an operation on `path` that failed with the platform error `error`: "File not
// found" when only the file is missing, "Invalid filename" when a folder of the path is missing
// or the name cannot be a path, and so on.
Status IoFailure(int error, std::string_view path, FailureSite site);

// The hint of a file operation at `site` on `path` that failed for `reason`, the system's own
// words for its error or the operation's: `cannot open the script "x.ini": No such file or
// directory`. Every failure of a file operation carries one.
std::string IoFailureHint(FailureSite site, std::string_view path, std::string_view reason);

// The reason of the first hint of `status` that IoFailureHint made for its site; empty when it
// has none, as for a failure that no file operation of the system made.
std::string IoFailureReason(const Status& status);

// The reason of a failed file operation, for a report: the system's own words when it gave them
// ("Permission denied"), the failure's message otherwise.
std::string FailureReason(const Status& status);

#ifdef _WIN32
// The name as the system's wide-character calls take it: the bytes read in the ANSI code page,
// exactly as the system reads a byte-string name itself, then the full path in its "\\?\" form
// (see VerbatimPath), so that every name means the file it means on POSIX systems, "tune." and
// "tune " included. A name with a NUL byte, or bytes that are no text in that code page, is
// "Invalid filename".
Result<std::wstring> WidePath(std::string_view path, FailureSite site);
#endif

// The current folder's path, for a person: where relative names are looked for.
std::string CurrentFolder();

// The folder part of `path` with its separator ("tunes/" of "tunes/tune.ini"); "" for a bare
// name, which lies in the current folder.
std::string FolderOfPath(std::string_view path);

// Whether `folder` ("" or as FolderOfPath gives it) is the current folder, however it is written.
bool IsCurrentFolder(const std::string& folder);

// A command a person can run to give the file at `path` CR LF line ends.
std::string LineEndConversionCommand(const std::string& path);

// Whether the name `candidate` (not followed when it is a link) and the file `file` are one
// file: the same device and inode, or volume and file index. False when either is missing.
bool IsSameFile(std::string_view candidate, std::string_view file);

// Whether `path` names a folder, or a link to one. False for a name the system cannot take.
bool IsFolder(std::string_view path);

struct FileInfo {
  bool regular = false;
  bool directory = false;
  std::uint64_t size = 0;
};

// A file open for reading only. Closing is explicit so that its failure is seen; a file that is
// still open when the object goes away is closed without a check.
class InputFile {
 public:
  InputFile() = default;
  InputFile(InputFile&& other) noexcept;
  InputFile& operator=(InputFile&& other) noexcept;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();

  // Opens an existing file. `nonblocking` keeps a FIFO or device from holding up the open and
  // the reads. Fails with the I/O failure of `site`.
  static Result<InputFile> Open(std::string_view path, bool nonblocking, FailureSite site);

  Result<FileInfo> Stat(FailureSite site) const;

  // Reads up to `size` bytes; 0 only at the end of the file.
  Result<std::size_t> ReadSome(char* buffer, std::size_t size, FailureSite site);

  // Reads exactly `size` bytes; the end of the file before that is "Read beyond end of file".
  Status ReadExactly(char* buffer, std::size_t size, FailureSite site);

  Status Close(FailureSite site);

  const std::string& path() const { return path_; }

 private:
#ifdef _WIN32
  void* handle_ = nullptr;  // a HANDLE
#else
  int fd_ = -1;
#endif
  std::string path_;
};

}  // namespace kestrune

#endif  // KESTRUNE_IO_FILE_ACCESS_H_
