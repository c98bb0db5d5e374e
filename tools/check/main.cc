// kestrune-check: inspects .ay files, scripts and folders of them, tells which players will have
// trouble with each, plays every song with libgme and finds how long each plays with libz80ex
// when the program has them, or renders one song to a WAV file. The one place that prints and
// picks the exit status.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "check_options.h"
#include "check_run.h"
#include "driver/report.h"
#include "io/print_text.h"

#if defined(KESTRUNE_CHECK_PLAY) || defined(KESTRUNE_CHECK_LENGTH)
#include <chrono>
#include <optional>

#include "isolated_jobs.h"
#endif
#ifdef KESTRUNE_CHECK_PLAY
#include "play_check.h"
#include "play_runner.h"
#include "play_wav.h"
#endif
#ifdef KESTRUNE_CHECK_LENGTH
#include "duplicate_songs.h"
#include "length_check.h"
#include "length_runner.h"
#include "song_compare.h"
#endif

namespace {

using kestrune::check::CheckOptions;
using kestrune::check::kExitGood;
using kestrune::check::kExitProblem;
using kestrune::check::kExitUsage;

int UsageError(const std::string& message) {
  std::fprintf(stderr, "kestrune-check: %s\nTry 'kestrune-check --help'.\n", message.c_str());
  return kExitUsage;
}

std::string VersionText() {
  std::string text = std::string("kestrune-check ") + KESTRUNE_VERSION + " (inspection; play: ";
#ifdef KESTRUNE_CHECK_PLAY
  text += kestrune::check::LibgmeVersion();
#else
  text += "no";
#endif
  text += "; length: ";
#ifdef KESTRUNE_CHECK_LENGTH
  text += kestrune::check::Libz80exVersion();
#else
  text += "no";
#endif
  return text + ")\n";
}

// Prints a text that is the run's whole work; the run fails when standard output cannot take it.
int PrintAsked(const std::string& text) {
  return kestrune::PrintAskedFor(text) ? kExitGood : kExitProblem;
}

#ifdef KESTRUNE_CHECK_PLAY

int RunWav(const CheckOptions& options) {
  const kestrune::check::WavRun run = kestrune::check::RenderWav(options);
  std::fwrite(run.complaints.data(), 1, run.complaints.size(), stderr);
  // The line that says what was written is the run's report: standard output must take it.
  if (!run.report.empty() && !kestrune::PrintAskedFor(run.report)) return kExitProblem;
  return run.exitStatus;
}

#endif  // KESTRUNE_CHECK_PLAY

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const kestrune::check::ParsedOptions parsed = kestrune::check::ParseCheckOptions(arguments);
  if (!parsed.options) return UsageError(parsed.error);
  CheckOptions options = *parsed.options;
  options.hints = kestrune::HintsSetting().value_or(true);
  switch (options.mode) {
    case CheckOptions::Mode::kHelp:
      return PrintAsked(kestrune::check::CheckHelpText());
    case CheckOptions::Mode::kVersion:
      return PrintAsked(VersionText());
    case CheckOptions::Mode::kWav:
#ifdef KESTRUNE_CHECK_PLAY
      return RunWav(options);
#else
      return UsageError("--wav needs libgme, and this kestrune-check was built without it");
#endif
    case CheckOptions::Mode::kCompare: {
#ifdef KESTRUNE_CHECK_LENGTH
      const kestrune::check::CompareRun run = kestrune::check::CompareSongs(options);
      std::fwrite(run.complaints.data(), 1, run.complaints.size(), stderr);
      if (!run.report.empty() && !kestrune::PrintAskedFor(run.report)) return kExitProblem;
      return run.exitStatus;
#else
      return UsageError("--compare needs libz80ex, and this kestrune-check was built without it");
#endif
    }
    case CheckOptions::Mode::kDuplicates:
#ifdef KESTRUNE_CHECK_LENGTH
      return PrintAsked(kestrune::check::DuplicatesReport(
          kestrune::check::FindDuplicateSongs(options), options.json));
#else
      return UsageError(
          "--duplicates needs libz80ex, and this kestrune-check was built without it");
#endif
    case CheckOptions::Mode::kCheck:
      break;
  }
#ifndef KESTRUNE_CHECK_LENGTH
  if (options.length) {
    return UsageError(
        "--length needs libz80ex, and this kestrune-check was built without the length search");
  }
#endif
  std::vector<kestrune::check::SongChecks*> parts;
#if defined(KESTRUNE_CHECK_PLAY) || defined(KESTRUNE_CHECK_LENGTH)
  // The play checks and the length searches share the children: -j bounds them all.
  const int jobs = options.jobs > 0 ? options.jobs : kestrune::check::ProcessorCount();
  kestrune::check::IsolatedJobs children(jobs, std::chrono::seconds(60));
#endif
#ifdef KESTRUNE_CHECK_PLAY
  std::optional<kestrune::check::PlayRunner> player;
  if (options.play) {
    kestrune::check::PlaySettings settings;
    settings.seconds = options.seconds;
    settings.timeLimit = kestrune::check::ChildTimeLimit(
        options, kestrune::check::kDefaultTimeLimitBase, options.seconds);
    player.emplace(settings, kestrune::check::PlaySong, children);
    parts.push_back(&*player);
  }
#endif
#ifdef KESTRUNE_CHECK_LENGTH
  std::optional<kestrune::check::LengthRunner> lengths;
  if (options.length) {
    const kestrune::length::LengthOptions search = kestrune::check::LengthOptionsOf(options);
    const double window_seconds = static_cast<double>(options.windowFrames) / 50.0;
    lengths.emplace(
        kestrune::check::ChildTimeLimit(options, kestrune::check::kDefaultLengthTimeLimitBase,
                                        window_seconds / 5.0),
        [search](const kestrune::check::Inspection& inspection, int song) {
          return kestrune::check::MeasureSongLength(inspection, song, search);
        },
        children);
    parts.push_back(&*lengths);
  }
#endif
  // The reports are the run's result: when standard output cannot take them, the run has failed.
  // A run that has nothing to say (-q over files without findings) leaves standard output alone.
  bool written = false;
  const int status = kestrune::check::RunCheck(options, parts, [&](std::string_view bytes) {
    written = true;
    return kestrune::WriteStandardOutput(bytes);
  });
  return !written || kestrune::CloseStandardOutput() ? status : kExitProblem;
}
