// The parts of the program's start that are the same on every platform.
#include "cli/process.h"

namespace kestrune {

std::vector<std::string> StartProgram(int argc, char** argv, ConsoleOutput output) {
  PrepareConsole(output);
  return ProgramArguments(argc, argv);
}

std::vector<std::string> ArgumentsAfterName(const std::vector<std::string>& arguments) {
  return std::vector<std::string>(arguments.begin() + (arguments.empty() ? 0 : 1), arguments.end());
}

std::string_view ProgramName(std::string_view invoked_as) {
  const std::size_t slash = invoked_as.find_last_of("/\\");
  if (slash != std::string_view::npos) invoked_as.remove_prefix(slash + 1);
  return invoked_as.empty() ? std::string_view("kestrune") : invoked_as;
}

}  // namespace kestrune
