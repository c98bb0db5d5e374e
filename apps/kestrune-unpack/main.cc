// kestrune-unpack: the program's entry, which only prints what the unpack library returns and
// ends the process with its exit status.
#include <string>
#include <vector>

#include "cli/print_text.h"
#include "cli/process.h"
#include "unpack/unpack_command.h"

namespace {

int PrintAsked(const std::string& text) {
  return kestrune::PrintAskedFor(text) ? kestrune::kUnpackDone : kestrune::kUnpackFailed;
}

}  // namespace

int main(int argc, char** argv) {
  kestrune::PrepareConsole();
  const std::vector<std::string> arguments = kestrune::ProgramArguments(argc, argv);
  const kestrune::UnpackArguments parsed = kestrune::ParseUnpackArguments(
      std::vector<std::string>(arguments.begin() + (arguments.empty() ? 0 : 1), arguments.end()));
  switch (parsed.action) {
    case kestrune::UnpackArguments::Action::kHelp:
      return PrintAsked(kestrune::UnpackHelpText());
    case kestrune::UnpackArguments::Action::kVersion:
      return PrintAsked(std::string("kestrune-unpack ") + KESTRUNE_VERSION + "\n");
    case kestrune::UnpackArguments::Action::kUsageError: {
      const std::string text =
          "kestrune-unpack: " + parsed.error + "\n" + kestrune::UnpackUsageText();
      kestrune::WriteStandardError(text);
      return kestrune::kUnpackUsage;
    }
    case kestrune::UnpackArguments::Action::kUnpack:
      break;
  }
  kestrune::InstallInterruptHandlers();
  const kestrune::UnpackOutcome outcome = kestrune::RunUnpackOnDisk(parsed.options);
  // The report is part of the run's result (the verdict of --verify, the bytes left out, what
  // --lossy changed): when standard output cannot take it, the run has failed, as with --help.
  // A run that has nothing to report leaves standard output alone.
  if (outcome.report.empty()) return outcome.exitStatus;
  return kestrune::PrintAskedFor(outcome.report) ? outcome.exitStatus : kestrune::kUnpackFailed;
}
