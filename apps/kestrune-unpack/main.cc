// kestrune-unpack: the program's entry, which reads the command line, prints what the unpack
// library returns and ends the process with its exit status.
#include <string>
#include <vector>

#include "cli/exit_status.h"
#include "cli/print_text.h"
#include "cli/process.h"
#include "kestrune-unpack/options.h"
#include "unpack/unpack_command.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments = kestrune::StartProgram(argc, argv);
  const kestrune::UnpackArguments parsed =
      kestrune::ParseUnpackArguments(kestrune::ArgumentsAfterName(arguments));
  switch (parsed.action) {
    case kestrune::UnpackArguments::Action::kHelp:
      return kestrune::PrintAskedForAndExit(kestrune::UnpackHelpText());
    case kestrune::UnpackArguments::Action::kVersion:
      return kestrune::PrintAskedForAndExit(std::string("kestrune-unpack ") + KESTRUNE_VERSION +
                                            "\n");
    case kestrune::UnpackArguments::Action::kUsageError:
      return kestrune::ReportUsageError("kestrune-unpack: " + parsed.error + "\n" +
                                        kestrune::UnpackUsageText());
    case kestrune::UnpackArguments::Action::kUnpack:
      break;
  }
  kestrune::InstallInterruptHandlers();
  const kestrune::UnpackOutcome outcome = kestrune::RunUnpackOnDisk(parsed.options);
  const int exit_status = outcome.done ? kestrune::kExitSuccess : kestrune::kExitFailure;
  // The report is part of the run's result (the verdict of --verify, the bytes left out, what
  // --lossy changed): when standard output cannot take it, the run has failed, as with --help.
  // A run that has nothing to report leaves standard output alone.
  if (outcome.report.empty()) return exit_status;
  return kestrune::PrintAskedFor(outcome.report) ? exit_status : kestrune::kExitFailure;
}
