// kestrune-rip's command line: what it asks for, its help and usage texts.
#ifndef KESTRUNE_APPS_KESTRUNE_RIP_RIP_OPTIONS_H_
#define KESTRUNE_APPS_KESTRUNE_RIP_RIP_OPTIONS_H_

#include <string>
#include <vector>

#include "rip/rip.h"

namespace kestrune::rip {

struct RipArguments {
  enum class Action { kRip, kHelp, kVersion, kUsageError };
  Action action = Action::kRip;
  std::string error;     // for kUsageError
  std::string snapshot;  // the file to rip
  std::string folder;    // -o; empty: the snapshot's name without its extension
  std::string romPath;   // --rom
  bool json = false;
  bool force = false;
  RipOptions options;
};

RipArguments ParseRipArguments(const std::vector<std::string>& arguments);
std::string RipHelpText();
std::string RipUsageText();

}  // namespace kestrune::rip

#endif  // KESTRUNE_APPS_KESTRUNE_RIP_RIP_OPTIONS_H_
