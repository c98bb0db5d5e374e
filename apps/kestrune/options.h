// kestrune's command line: one script, or --help, -h or --version alone; its usage and help text.
#ifndef KESTRUNE_APPS_KESTRUNE_OPTIONS_H_
#define KESTRUNE_APPS_KESTRUNE_OPTIONS_H_

#include <string>
#include <vector>

namespace kestrune {

struct KestruneArguments {
  enum class Action { kBuild, kHelp, kVersion, kUsageError };
  Action action = Action::kUsageError;
  std::string script;  // kBuild: the script, whatever its name (a name "-x" included)
};

// Reads the arguments after the program's name: exactly one, which is "--help", "-h",
// "--version" or else the script.
KestruneArguments ParseKestruneArguments(const std::vector<std::string>& arguments);

// The usage text printed when the arguments are not exactly one: two lines, each ended with CR LF.
std::string UsageText();

// The text of --help: how to run the program, what it does, the keywords of a script, the exit
// statuses and where the manual is; each line ended with CR LF and at most 79 columns wide.
std::string HelpText();

// The text of --version, ended with CR LF.
std::string VersionText();

}  // namespace kestrune

#endif  // KESTRUNE_APPS_KESTRUNE_OPTIONS_H_
