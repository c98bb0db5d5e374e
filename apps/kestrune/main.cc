// The program's entry: the one place that prints a report and ends the process.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "builder/block_files.h"
#include "builder/output_name.h"
#include "builder/pipeline.h"
#include "cli/print_text.h"
#include "cli/process.h"
#include "cli/report.h"

namespace {

// Prints a report; the run keeps `exit_status` whether or not the report could be written.
int Print(const std::string& text, int exit_status) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
  return exit_status;
}

int PrintAsked(const std::string& text) {
  return kestrune::PrintAskedFor(text) ? kestrune::kExitSuccess : kestrune::kExitFailure;
}

}  // namespace

int main(int argc, char** argv) {
  kestrune::PrepareConsole();
  const std::vector<std::string> arguments = kestrune::ProgramArguments(argc, argv);
  if (arguments.size() != 2) return Print(kestrune::UsageText(), kestrune::kExitUsage);
  const std::string_view argument = arguments[1];
  // --help and --version print the text that is the run's whole work: a write that fails fails
  // the run; the build runs keep SIGPIPE's default.
  if (argument == "--help" || argument == "-h") return PrintAsked(kestrune::HelpText());
  if (argument == "--version") {
    return PrintAsked(std::string("Kestrune ") + KESTRUNE_VERSION + "\r\n");
  }
  kestrune::InstallInterruptHandlers();
  kestrune::DiskBlockFiles block_files;
  const kestrune::Status status =
      kestrune::BuildAyFile(argument, kestrune::OutputPathFor(argument), block_files);
  if (status.ok()) return kestrune::kExitSuccess;
  const int exit_status = Print(
      kestrune::FormatReport(status, kestrune::ProgramFileName(arguments)), kestrune::kExitFailure);
  // The report above is what scripts read; the hints are for a person, on standard error only.
  if (kestrune::HintsWanted()) kestrune::WriteStandardError(kestrune::FormatHints(status));
  return exit_status;
}
