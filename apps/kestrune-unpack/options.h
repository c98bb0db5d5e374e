// kestrune-unpack's command line: its options and its help text.
#ifndef KESTRUNE_APPS_KESTRUNE_UNPACK_OPTIONS_H_
#define KESTRUNE_APPS_KESTRUNE_UNPACK_OPTIONS_H_

#include <string>
#include <vector>

#include "unpack/unpack_command.h"

namespace kestrune {

struct UnpackArguments {
  enum class Action { kUnpack, kHelp, kVersion, kUsageError };
  Action action = Action::kUsageError;
  UnpackOptions options;
  std::string error;  // what is wrong, for kUsageError
};

// Reads the arguments after the program's name: one FILE, "-o DIR", "--force", "--lossy",
// "--verify" in any order, "--" before a FILE that begins with "-"; or "--help", "-h" or
// "--version" alone.
UnpackArguments ParseUnpackArguments(const std::vector<std::string>& arguments);

// The text of --help, each line ended with LF and at most 79 columns wide.
std::string UnpackHelpText();
// The usage lines printed after a wrong argument.
std::string UnpackUsageText();

}  // namespace kestrune

#endif  // KESTRUNE_APPS_KESTRUNE_UNPACK_OPTIONS_H_
