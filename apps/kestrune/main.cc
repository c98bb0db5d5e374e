// The program's entry: the one place that prints a report and ends the process.
#include <cstdio>
#include <string>
#include <vector>

#include "builder/block_files.h"
#include "builder/output_name.h"
#include "builder/pipeline.h"
#include "cli/exit_status.h"
#include "cli/hints.h"
#include "cli/print_text.h"
#include "cli/process.h"
#include "cli/report.h"
#include "kestrune/options.h"

namespace {

// Prints a report; the run keeps `exit_status` whether or not the report could be written.
int Print(const std::string& text, int exit_status) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
  return exit_status;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments = kestrune::StartProgram(argc, argv);
  const kestrune::KestruneArguments parsed =
      kestrune::ParseKestruneArguments(kestrune::ArgumentsAfterName(arguments));
  // --help and --version print the text that is the run's whole work: a write that fails fails
  // the run; the build runs keep SIGPIPE's default.
  switch (parsed.action) {
    case kestrune::KestruneArguments::Action::kUsageError:
      return Print(kestrune::UsageText(), kestrune::kExitUsage);
    case kestrune::KestruneArguments::Action::kHelp:
      return kestrune::PrintAskedForAndExit(kestrune::HelpText());
    case kestrune::KestruneArguments::Action::kVersion:
      return kestrune::PrintAskedForAndExit(kestrune::VersionText());
    case kestrune::KestruneArguments::Action::kBuild:
      break;
  }
  kestrune::InstallInterruptHandlers();
  kestrune::DiskBlockFiles block_files;
  const kestrune::Status status =
      kestrune::BuildAyFile(parsed.script, kestrune::OutputPathFor(parsed.script), block_files);
  if (status.ok()) return kestrune::kExitSuccess;
  const int exit_status = Print(
      kestrune::FormatReport(status, kestrune::ProgramFileName(arguments)), kestrune::kExitFailure);
  // The report above is what scripts read; the hints are for a person, on standard error only.
  if (kestrune::HintsWanted()) kestrune::WriteStandardError(kestrune::FormatHints(status));
  return exit_status;
}
