// The program's entry: the one place that prints a report and ends the process.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "builder/block_files.h"
#include "driver/process.h"
#include "driver/report.h"
#include "driver/run.h"

namespace {

int Print(const std::string& text, int exit_status) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
  return exit_status;
}

}  // namespace

int main(int argc, char** argv) {
  // Comes before the first Print, whose texts already carry their own CR LF.
  kestrune::PrepareConsole();
  const std::vector<std::string> arguments = kestrune::ProgramArguments(argc, argv);
  // The program's name counts too, so 2 means exactly one argument; none, or two and more, gets
  // the usage text.
  if (arguments.size() != 2) return Print(kestrune::UsageText(), kestrune::kExitUsage);
  const std::string_view argument = arguments[1];
  if (argument == "--help" || argument == "-h") {
    return Print(kestrune::HelpText(), kestrune::kExitSuccess);
  }
  if (argument == "--version") {
    return Print(std::string("Kestrune ") + KESTRUNE_VERSION + "\r\n", kestrune::kExitSuccess);
  }
  // Installed before BuildAyFile starts to write, so that an interrupt during the build is
  // covered. The branches above create no output file and return without it.
  kestrune::InstallInterruptHandlers();
  kestrune::DiskBlockFiles block_files;
  const kestrune::Status status = kestrune::BuildAyFile(argument, block_files);
  // A successful build prints nothing; its exit status alone tells.
  if (status.ok()) return kestrune::kExitSuccess;
  return Print(kestrune::FormatReport(status, kestrune::ProgramFileName(arguments)),
               kestrune::kExitFailure);
}
