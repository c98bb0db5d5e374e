// kestrune-fix's command line: the options of a run read from it, and its help text.
#ifndef KESTRUNE_APPS_KESTRUNE_FIX_OPTIONS_H_
#define KESTRUNE_APPS_KESTRUNE_FIX_OPTIONS_H_

#include <optional>
#include <string>
#include <vector>

#include "fix/fix_command.h"

namespace kestrune::fix {

struct ParsedFixOptions {
  std::optional<FixOptions> options;
  std::string error;  // what is wrong with the command line, when options is absent
};

// Reads the arguments after the program's name. "--" ends the options; every word after it is
// an input.
ParsedFixOptions ParseFixOptions(const std::vector<std::string>& arguments);

// The text of --help, each line ended with LF.
std::string FixHelpText();

}  // namespace kestrune::fix

#endif  // KESTRUNE_APPS_KESTRUNE_FIX_OPTIONS_H_
