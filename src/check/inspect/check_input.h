// One input of a run: an .ay file read with one read, or a description script built in memory
// exactly as kestrune builds it, then inspected.
#ifndef KESTRUNE_CHECK_INSPECT_CHECK_INPUT_H_
#define KESTRUNE_CHECK_INSPECT_CHECK_INPUT_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "builder/block_files.h"
#include "check/inspect/file_report.h"

namespace kestrune::check {

struct CheckInput {
  std::string path;
  bool script = false;
  // Set when the walk could not list a folder: the input stands for the folder, reported as
  // unreadable with this reason, and nothing is read.
  std::string walkFailure;
};

// kestrune-check reads at most this much of a file: no pointer of the format reaches beyond some
// hundred KiB, and the memory a file costs stays bounded.
inline constexpr std::uint64_t kMaxFileBytes = std::uint64_t{1} << 20;

// Whether `path` names a description script: its name ends in ".ini", in any letter case.
bool IsScriptName(std::string_view path);

// Reads or builds the input and inspects it. A file that cannot be read, is not a regular file or
// is larger than kMaxFileBytes, and a script that does not build, give a report without an
// inspection and with the finding that says why (for the script also kestrune's report, as it
// prints it).
FileReport CheckOne(const CheckInput& input);

// The report of the bytes of a file, as if read from `path`: the inspection alone.
FileReport CheckBytes(std::string path, std::string bytes);

// The report of a script's bytes, as if read from `path`, built in memory as CheckOne builds a
// script but with the block files of `block_files`.
FileReport CheckScriptBytes(std::string path, std::string_view script,
                            BlockFileSource& block_files);

}  // namespace kestrune::check

#endif  // KESTRUNE_CHECK_INSPECT_CHECK_INPUT_H_
