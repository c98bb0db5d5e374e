// kestrune-fix: mends .ay files so that every player plays them right, and proves the music
// unchanged. The one place that prints and picks the exit status.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "check/jobs/isolated_jobs.h"
#include "check/length/length_check.h"
#include "cli/print_text.h"
#include "cli/process.h"
#include "cli/report.h"
#include "fix/fix_command.h"
#include "fix/mend_job.h"
#include "kestrune-fix/options.h"

#ifdef KESTRUNE_FIX_LIBGME
#include "check/play/play_check.h"
#endif

namespace {

using kestrune::fix::kFixGood;
using kestrune::fix::kFixProblem;
using kestrune::fix::kFixUsage;

int UsageError(const std::string& message) {
  std::fprintf(stderr, "kestrune-fix: %s\nTry 'kestrune-fix --help'.\n", message.c_str());
  return kFixUsage;
}

// The version and the parts the program has: the song lengths and the proof always (it is not
// built without libz80ex); libgme, which plays the first seconds of both files besides, where
// it was found.
std::string VersionText() {
  std::string text = std::string("kestrune-fix ") + KESTRUNE_VERSION +
                     " (lengths and proof: " + kestrune::check::Libz80exVersion() + "; libgme: ";
#ifdef KESTRUNE_FIX_LIBGME
  text += kestrune::check::LibgmeVersion();
#else
  text += "no";
#endif
  return text + ")\n";
}

int PrintAsked(const std::string& text) {
  return kestrune::PrintAskedFor(text) ? kFixGood : kFixProblem;
}

// The child's side of a mend job (fix/mend_job.h): exit status 0 once the result is written, 2
// for a job that cannot be read.
int RunMendJob(const std::vector<std::string>& arguments) {
  const auto options = kestrune::fix::ParseMendJobArguments(arguments);
  const auto bytes = kestrune::check::ReadFreshJobInput(kestrune::fix::kMaxMendJobBytes);
  if (!options || !bytes) return 2;
  const std::string result = kestrune::fix::MeasureMendJob(*bytes, *options);
  return kestrune::check::WriteFreshJobResult(kestrune::fix::kMendJobResultFd, result) ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  // A child of this program, started with its own arguments: no console to prepare.
  if (argc >= 2 && argv[1] == kestrune::fix::kMendJobArgument) {
    return RunMendJob(std::vector<std::string>(argv + 2, argv + argc));
  }
  // Standard output keeps the system's line ends, as kestrune-check writes its reports.
  const std::vector<std::string> arguments =
      kestrune::StartProgram(argc, argv, kestrune::ConsoleOutput::kTextLines);
  const kestrune::fix::ParsedFixOptions parsed =
      kestrune::fix::ParseFixOptions(kestrune::ArgumentsAfterName(arguments));
  if (!parsed.options) return UsageError(parsed.error);
  kestrune::fix::FixOptions options = *parsed.options;
  options.program = kestrune::check::ThisProgramPath(argc > 0 ? argv[0] : nullptr);
  switch (options.mode) {
    case kestrune::fix::FixOptions::Mode::kHelp:
      return PrintAsked(kestrune::fix::FixHelpText());
    case kestrune::fix::FixOptions::Mode::kVersion:
      return PrintAsked(VersionText());
    case kestrune::fix::FixOptions::Mode::kFix:
      break;
  }
  if (const auto problem = kestrune::fix::OutputTargetProblem(options)) {
    return UsageError(*problem);
  }
  bool written = false;
  const int status = kestrune::fix::RunFix(options, [&](std::string_view bytes) {
    written = true;
    return kestrune::WriteStandardOutput(bytes);
  });
  return !written || kestrune::CloseStandardOutput() ? status : kFixProblem;
}
