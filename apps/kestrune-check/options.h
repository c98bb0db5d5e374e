// kestrune-check's command line: the options of a run read from it, and its help text.
#ifndef KESTRUNE_APPS_KESTRUNE_CHECK_OPTIONS_H_
#define KESTRUNE_APPS_KESTRUNE_CHECK_OPTIONS_H_

#include <optional>
#include <string>
#include <vector>

#include "check/run/check_options.h"

namespace kestrune::check {

struct ParsedOptions {
  std::optional<CheckOptions> options;
  std::string error;  // what is wrong with the command line, when options is absent
};

// Reads the arguments after the program's name. "--" ends the options; every word after it is a
// path.
ParsedOptions ParseCheckOptions(const std::vector<std::string>& arguments);

// The text of --help, each line ended with LF.
std::string CheckHelpText();

}  // namespace kestrune::check

#endif  // KESTRUNE_APPS_KESTRUNE_CHECK_OPTIONS_H_
