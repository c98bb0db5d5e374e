// The program's entry: the one place that prints a report and ends the process.
#include <signal.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "builder/block_files.h"
#include "builder/output_file.h"
#include "driver/report.h"
#include "driver/run.h"

namespace {

extern "C" void AbandonOutputAndDie(int signal_number) {
  kestrune::RemovePendingOutput();
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

// An interrupted run leaves no temporary file behind, and a file-size limit makes a write fail
// instead of killing the process.
void InstallSignalHandlers() {
  struct sigaction action = {};
  action.sa_handler = AbandonOutputAndDie;
  sigemptyset(&action.sa_mask);
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    ::sigaction(signal_number, &action, nullptr);
  }
  ::signal(SIGXFSZ, SIG_IGN);
}

int Print(const std::string& text, int exit_status) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
  return exit_status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return Print(kestrune::UsageText(), kestrune::kExitUsage);
  const std::string_view argument = argv[1];
  if (argument == "--help" || argument == "-h") {
    return Print(kestrune::UsageText(), kestrune::kExitSuccess);
  }
  if (argument == "--version") {
    return Print(std::string("Kestrune ") + KESTRUNE_VERSION + "\r\n", kestrune::kExitSuccess);
  }
  InstallSignalHandlers();
  kestrune::DiskBlockFiles block_files;
  const kestrune::Status status = kestrune::BuildAyFile(argument, block_files);
  if (status.ok()) return kestrune::kExitSuccess;
  const std::string_view program = kestrune::ProgramName(argc > 0 ? argv[0] : "");
  return Print(kestrune::FormatReport(status, program), kestrune::kExitFailure);
}
