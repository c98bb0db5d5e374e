// A whole input file in memory: opened without waiting, read only when it is a regular file, and
// never more of it than a cap. Every failure says why, in the system's words where it gave some;
// each program turns the reason into its own report.
#ifndef KESTRUNE_IO_WHOLE_FILE_H_
#define KESTRUNE_IO_WHOLE_FILE_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "base/status.h"
#include "io/file_access.h"

namespace kestrune {

// Why a file was not read.
enum class WholeFileProblem : std::uint8_t {
  kNone,
  kSystem,      // the system refused an operation (not found, permission denied, a read error)
  kFolder,      // the name is a folder's
  kNotRegular,  // a FIFO, a device or a socket: its content is no file's
  kTooLarge,    // larger than the cap, as listed or as read
};

// A file opened for reading as a whole, or why it was not.
struct RegularFile {
  WholeFileProblem problem = WholeFileProblem::kNone;
  // The system's failure, its own words in the hint (FailureReason): set for kSystem, and for a
  // kFolder that the system refused to open (a folder without read permission; every folder on
  // Windows).
  Status system;
  InputFile file;            // open when problem is kNone
  std::uint64_t listed = 0;  // the size the system lists, only a first guess (/proc lists 0)
};

struct WholeFile {
  WholeFileProblem problem = WholeFileProblem::kNone;
  Status system;      // as in RegularFile; also a failed read or close
  std::string bytes;  // the whole file when problem is kNone

  bool ok() const { return problem == WholeFileProblem::kNone; }
};

// `path` opened without blocking (a FIFO without a writer or a device cannot hold up the run) and
// kept open only when it is a regular file.
RegularFile OpenRegularFile(std::string_view path);

// The whole file at `path`, at most `cap` bytes, read until its end: a file that lists more than
// `cap` bytes is not read at all, one that gives more is read no further than `cap` + 1 bytes.
WholeFile ReadWholeFile(std::string_view path, std::uint64_t cap);

}  // namespace kestrune

#endif  // KESTRUNE_IO_WHOLE_FILE_H_
