// One whole run of kestrune-unpack from the .ay file to the written script and block files, with
// the report it prints and whether it did what was asked. The program's main reads the command
// line, prints what this returns and picks the exit status.
#ifndef KESTRUNE_UNPACK_UNPACK_COMMAND_H_
#define KESTRUNE_UNPACK_UNPACK_COMMAND_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "unpack/unpack_folder.h"

namespace kestrune {

// The largest input read: far beyond any .ay file, whose pointers reach some 250 KiB at most.
inline constexpr std::int64_t kMaxUnpackInputBytes = 16 << 20;

struct UnpackOptions {
  std::string input;    // the .ay file
  std::string folder;   // -o DIR; when empty, NAME in the current folder
  bool force = false;   // replace existing files
  bool lossy = false;   // write substitutes for what the script cannot say
  bool verify = false;  // build the written script and compare
};

// NAME: the file name of `input` without its folder and without a final ".ay" in any letter
// case ("music/tune.ay" gives "tune"). Empty when that leaves nothing that can name a folder
// ("", "." or "..").
std::string UnpackName(std::string_view input);

struct UnpackOutcome {
  std::string report;  // to standard output, every line ended with LF
  // Written (and, with --verify, identical or equivalent); false when refused, not written,
  // verified as different, or a file operation failed.
  bool done = false;
};

// Unpacks options.input into `folder` (the folder named by options.folder or the default):
// reads the file, plans its description, reports what the script cannot say and the bytes it
// leaves out, refuses as the options say, writes the files and, with --verify, builds the
// written script from `folder` and compares. `folder` may be a MemoryUnpackFolder, in which case
// --verify builds from memory. REQUIRES: options.input names a file with a non-empty UnpackName.
UnpackOutcome RunUnpack(const UnpackOptions& options, UnpackFolder& folder);

// The same on an .ay file already in memory, with the script named `name` + ".ini".
UnpackOutcome RunUnpackBytes(std::string_view bytes, std::string_view name,
                             const UnpackOptions& options, UnpackFolder& folder);

// RunUnpack into the folder on disk that the options name, made when it is missing.
UnpackOutcome RunUnpackOnDisk(const UnpackOptions& options);

}  // namespace kestrune

#endif  // KESTRUNE_UNPACK_UNPACK_COMMAND_H_
