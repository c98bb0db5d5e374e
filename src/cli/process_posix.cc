/*
 * Supplies the POSIX side of a program's start: its arguments, the test for hints, and signal
 * handling that removes a pending output file before the process dies.
 */
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "cli/hints.h"
#include "cli/process.h"
#include "io/output_file.h"

namespace kestrune {
namespace {

extern "C" void AbandonOutputAndDie(int signal_number) {
  // The default action is restored before the signal is raised again, so the process still ends by
  // that signal and its parent can see so. The signal stays blocked until the handler returns and
  // takes effect then.
  RemovePendingOutput();
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

}  // namespace

void PrepareConsole(ConsoleOutput) {}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + (argc > 0 ? argc : 0));
}

std::string ProgramFileName(const std::vector<std::string>& arguments) {
  return std::string(ProgramName(arguments.empty() ? "" : arguments.front()));
}

bool HintsWanted() { return HintsSetting().value_or(::isatty(2) != 0); }

void InstallInterruptHandlers() {
  struct sigaction action = {};
  action.sa_handler = AbandonOutputAndDie;
  sigemptyset(&action.sa_mask);
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    ::sigaction(signal_number, &action, nullptr);
  }
  ::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace kestrune
