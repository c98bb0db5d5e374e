// kestrune-check: inspects .ay files, scripts and folders of them, tells which players will have
// trouble with each, plays every song with libgme and finds how long each plays with libz80ex
// when the program has them, or renders one song to a WAV file. The one place that prints and
// picks the exit status.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "check_input.h"
#include "check_options.h"
#include "check_run.h"
#include "io/print_text.h"

#if defined(KESTRUNE_CHECK_PLAY) || defined(KESTRUNE_CHECK_LENGTH)
#include <chrono>
#include <optional>

#include "isolated_jobs.h"
#endif
#ifdef KESTRUNE_CHECK_PLAY
#include "play_check.h"
#include "play_runner.h"
#endif
#ifdef KESTRUNE_CHECK_LENGTH
#include "length_check.h"
#include "length_runner.h"
#endif

namespace {

using kestrune::check::CheckOptions;

constexpr int kExitGood = 0;
constexpr int kExitProblem = 1;
constexpr int kExitUsage = 2;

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

#if defined(KESTRUNE_CHECK_PLAY) || defined(KESTRUNE_CHECK_LENGTH)

// The time limit of a child: --time-limit, else `base` and `seconds`.
std::chrono::milliseconds TimeLimit(const CheckOptions& options, double base, double seconds) {
  const double limit = options.timeLimit > 0 ? options.timeLimit : base + seconds;
  return std::chrono::milliseconds(static_cast<long long>(limit * 1000.0));
}

#endif

#ifdef KESTRUNE_CHECK_PLAY

std::chrono::milliseconds TimeLimit(const CheckOptions& options, double seconds) {
  return TimeLimit(options, kestrune::check::kDefaultTimeLimitBase, seconds);
}

// --wav: one song of one file rendered in a child process, so that a crash inside libgme ends
// only the child.
int RenderWav(const CheckOptions& options) {
  using namespace kestrune::check;
  CheckInput input;
  input.path = options.paths.front();
  input.script = IsScriptName(input.path);
  const FileReport report = CheckOne(input);
  const std::string& name = report.path;
  if (!report.inspection || !report.inspection->read.file) {
    std::string message;
    ForEachFinding(report, [&](const Finding& finding) {
      if (message.empty()) AppendFindingMessage(finding, message);
    });
    std::fprintf(stderr, "kestrune-check: %s: %s\n", name.c_str(), message.c_str());
    return kExitProblem;
  }
  const int songs = report.SongCount();
  if (options.track > songs) {
    std::fprintf(stderr, "kestrune-check: %s has %d %s, no track %d\n", name.c_str(), songs,
                 songs == 1 ? "track" : "tracks", options.track);
    return kExitUsage;
  }
  const int song = options.track - 1;
  const Inspection& inspection = *report.inspection;
  if (!inspection.Loadable(song)) {
    const Finding& reason = inspection.findings[static_cast<std::size_t>(
        inspection.songs[static_cast<std::size_t>(song)].blockingFinding)];
    std::string message;
    AppendFindingMessage(reason, message);
    std::fprintf(stderr, "kestrune-check: track %d is not played: %s (%s)\n", options.track,
                 std::string(reason.rule().code).c_str(), message.c_str());
    return kExitProblem;
  }
  double seconds = 10.0;  // for a song whose length the file does not give
  const std::uint16_t frames =
      inspection.read.file->songs[static_cast<std::size_t>(song)].data.songLength;
  if (options.secondsGiven) {
    seconds = options.seconds;
  } else if (frames > 0) {
    seconds = frames / 50.0;
  }
  IsolatedJobs jobs(1, TimeLimit(options, seconds));
  JobOutcome outcome;
  const std::shared_ptr<const std::string> bytes = report.bytes;
  jobs.Submit(
      [&]() { return EncodeWavRendering(RenderSongToWav(*bytes, song, seconds, options.wav)); },
      [&](JobOutcome ended) { outcome = std::move(ended); });
  jobs.WaitForAll();
  if (outcome.kind == JobOutcome::Kind::kTimedOut) {
    std::fprintf(stderr, "kestrune-check: libgme did not finish track %d in time\n", options.track);
    return kExitProblem;
  }
  const std::optional<WavRendering> rendering = outcome.kind == JobOutcome::Kind::kFinished
                                                    ? DecodeWavRendering(outcome.result)
                                                    : std::nullopt;
  if (!rendering) {
    std::fprintf(stderr, "kestrune-check: libgme crashed on track %d (%s)\n", options.track,
                 CrashDescription(outcome).c_str());
    return kExitProblem;
  }
  if (!rendering->started) {
    std::fprintf(stderr, "kestrune-check: track %d does not start: %s\n", options.track,
                 rendering->warning.c_str());
    return kExitProblem;
  }
  if (!rendering->warning.empty()) {
    std::fprintf(stderr, "kestrune-check: warning from libgme: %s\n", rendering->warning.c_str());
  }
  if (!rendering->error.empty()) {
    std::fprintf(stderr, "kestrune-check: %s\n", rendering->error.c_str());
    return kExitProblem;
  }
  // The line that says what was written is the run's report: standard output must take it.
  char line[64];
  std::snprintf(line, sizeof line, ": track %d, %.2f s, 44100 Hz stereo\n", options.track,
                rendering->seconds);
  std::string said = options.wav;
  said += line;
  if (!kestrune::PrintAskedFor(said)) return kExitProblem;
  return rendering->warning.empty() ? kExitGood : kExitProblem;
}

#endif  // KESTRUNE_CHECK_PLAY

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const kestrune::check::ParsedOptions parsed = kestrune::check::ParseCheckOptions(arguments);
  if (!parsed.options) return UsageError(parsed.error);
  const CheckOptions& options = *parsed.options;
  switch (options.mode) {
    case CheckOptions::Mode::kHelp:
      return PrintAsked(kestrune::check::CheckHelpText());
    case CheckOptions::Mode::kVersion:
      return PrintAsked(VersionText());
    case CheckOptions::Mode::kWav:
#ifdef KESTRUNE_CHECK_PLAY
      return RenderWav(options);
#else
      return UsageError("--wav needs libgme, and this kestrune-check was built without it");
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
    settings.jobs = jobs;
    settings.timeLimit = TimeLimit(options, options.seconds);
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
        TimeLimit(options, kestrune::check::kDefaultLengthTimeLimitBase, window_seconds / 5.0),
        [search](const kestrune::check::Inspection& inspection, int song) {
          return kestrune::check::MeasureSongLength(inspection, song, search);
        },
        children);
    parts.push_back(&*lengths);
  }
#endif
  // The reports are the run's result: when standard output cannot take them, the run has failed.
  // A run that has nothing to say (-q over clean files) leaves standard output alone.
  bool written = false;
  const int status = kestrune::check::RunCheck(options, parts, [&](std::string_view bytes) {
    written = true;
    return kestrune::WriteStandardOutput(bytes);
  });
  return !written || kestrune::CloseStandardOutput() ? status : kExitProblem;
}
