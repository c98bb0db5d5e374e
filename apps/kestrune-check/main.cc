// kestrune-check: inspects .ay files, scripts and folders of them, tells which players will have
// trouble with each, plays every song with libgme and finds how long each plays with libz80ex
// when the program has them, or renders one song to a WAV file. The one place that prints and
// picks the exit status.
#include <string>
#include <string_view>
#include <vector>

#include "base/notation.h"
#include "check/report/json_report.h"
#include "check/report/text_report.h"
#include "check/run/check_options.h"
#include "check/run/check_run.h"
#include "cli/exit_status.h"
#include "cli/hints.h"
#include "cli/print_text.h"
#include "cli/process.h"
#include "kestrune-check/options.h"

#if defined(KESTRUNE_CHECK_PLAY) || defined(KESTRUNE_CHECK_LENGTH)
#include <chrono>
#include <optional>

#include "check/jobs/isolated_jobs.h"
#include "check/jobs/song_job.h"
#endif
#ifdef KESTRUNE_CHECK_PLAY
#include "check/inspect/inspection.h"
#include "check/jobs/play_runner.h"
#include "check/play/play_check.h"
#include "check/play/play_wav.h"
#endif
#ifdef KESTRUNE_CHECK_LENGTH
#include "check/jobs/length_messages.h"
#include "check/jobs/length_runner.h"
#include "check/length/duplicate_songs.h"
#include "check/length/length_check.h"
#include "check/length/song_compare.h"
#endif

namespace {

using kestrune::kExitFailure;
using kestrune::check::CheckOptions;

// The run over the inputs ends with the statuses of check_options.h, the same numbers.
static_assert(kestrune::check::kExitGood == kestrune::kExitSuccess &&
              kestrune::check::kExitProblem == kestrune::kExitFailure &&
              kestrune::check::kExitUsage == kestrune::kExitUsage);

int UsageError(const std::string& message) {
  return kestrune::ReportUsageError("kestrune-check: " + message +
                                    "\nTry 'kestrune-check --help'.\n");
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

#ifdef KESTRUNE_CHECK_PLAY

int RunWav(const CheckOptions& options) {
  const kestrune::check::WavRun run = kestrune::check::RenderWav(options);
  kestrune::WriteStandardError(run.complaints);
  // The line that says what was written is the run's report: standard output must take it.
  if (!run.report.empty() && !kestrune::PrintAskedFor(run.report)) return kExitFailure;
  return run.exitStatus;
}

#endif  // KESTRUNE_CHECK_PLAY

#if defined(KESTRUNE_CHECK_PLAY) || defined(KESTRUNE_CHECK_LENGTH)

// The child's side of a song job: the job from standard input, its result, in the encoding of
// its kind, to kSongJobResultFd. Exit status 0 once the result is written, 2 for a job that
// cannot be read, 4 for a kind this program was built without.
int RunSongJob() {
  constexpr std::size_t kMaxJobBytes = std::size_t{64} << 20;
  const std::optional<std::string> input = kestrune::check::ReadFreshJobInput(kMaxJobBytes);
  if (!input) return 2;
  const std::optional<kestrune::check::SongJob> job = kestrune::check::DecodeSongJob(*input);
  if (!job) return 2;
  std::string result;
  switch (job->kind) {
    case kestrune::check::SongJob::Kind::kPlay:
#ifdef KESTRUNE_CHECK_PLAY
      result = kestrune::check::EncodeSongPlay(
          kestrune::check::PlaySong(job->bytes, job->song, job->seconds));
      break;
#else
      return 4;
#endif
    case kestrune::check::SongJob::Kind::kLength: {
#ifdef KESTRUNE_CHECK_LENGTH
      kestrune::length::LengthOptions options;
      options.frameTstates = job->frameTstates;
      options.windowFrames = job->windowFrames;
      options.silenceFrames = job->silenceFrames;
      options.loops = job->loops;
      options.fadeFrames = job->fadeFrames;
      if (!options.Valid()) return 2;
      const kestrune::check::Inspection inspection = kestrune::check::Inspect(job->bytes);
      const std::optional<kestrune::check::SongLength> length =
          kestrune::check::MeasureSongLength(inspection, job->song, options);
      if (length) result = kestrune::check::EncodeSongLength(*length);
      break;
#else
      return 4;
#endif
    }
  }
  return kestrune::check::WriteFreshJobResult(kestrune::check::kSongJobResultFd, result) ? 0 : 2;
}

#endif

}  // namespace

int main(int argc, char** argv) {
#if defined(KESTRUNE_CHECK_PLAY) || defined(KESTRUNE_CHECK_LENGTH)
  if (argc == 2 && argv[1] == kestrune::check::kSongJobArgument) return RunSongJob();
#endif
  // Standard output keeps the system's line ends, as the reports have always been written.
  const std::vector<std::string> arguments =
      kestrune::StartProgram(argc, argv, kestrune::ConsoleOutput::kTextLines);
  const kestrune::check::ParsedOptions parsed =
      kestrune::check::ParseCheckOptions(kestrune::ArgumentsAfterName(arguments));
  if (!parsed.options) return UsageError(parsed.error);
  CheckOptions options = *parsed.options;
  options.hints = kestrune::HintsSetting().value_or(true);
  switch (options.mode) {
    case CheckOptions::Mode::kHelp:
      return kestrune::PrintAskedForAndExit(kestrune::check::CheckHelpText());
    case CheckOptions::Mode::kVersion:
      return kestrune::PrintAskedForAndExit(VersionText());
    case CheckOptions::Mode::kListFindings:
      return kestrune::PrintAskedForAndExit(options.json ? kestrune::check::JsonFindingsTable()
                                                         : kestrune::check::TextFindingsTable());
    case CheckOptions::Mode::kWav:
#ifdef KESTRUNE_CHECK_PLAY
      return RunWav(options);
#else
      return UsageError("--wav needs libgme, and this kestrune-check was built without it");
#endif
    case CheckOptions::Mode::kCompare: {
#ifdef KESTRUNE_CHECK_LENGTH
      const kestrune::check::CompareRun run = kestrune::check::CompareSongs(options);
      kestrune::WriteStandardError(run.complaints);
      if (!run.report.empty() && !kestrune::PrintAskedFor(run.report)) return kExitFailure;
      return run.exitStatus;
#else
      return UsageError("--compare needs libz80ex, and this kestrune-check was built without it");
#endif
    }
    case CheckOptions::Mode::kDuplicates:
#ifdef KESTRUNE_CHECK_LENGTH
      return kestrune::PrintAskedForAndExit(kestrune::check::DuplicatesReport(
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
    if (const std::string self = kestrune::check::ThisProgramPath(argv[0]); !self.empty()) {
      player.emplace(settings, self, children);
    } else {  // no path to run afresh: a copy of this process plays each song
      player.emplace(settings, kestrune::check::PlaySong, children);
    }
    parts.push_back(&*player);
  }
#endif
#ifdef KESTRUNE_CHECK_LENGTH
  std::optional<kestrune::check::LengthRunner> lengths;
  if (options.length) {
    const kestrune::length::LengthOptions search = kestrune::check::LengthOptionsOf(options);
    kestrune::check::SongJob job;
    job.frameTstates = search.frameTstates;
    job.windowFrames = search.windowFrames;
    job.silenceFrames = search.silenceFrames;
    job.loops = search.loops;
    job.fadeFrames = search.fadeFrames;
    const double window_seconds =
        static_cast<double>(options.windowFrames) / kestrune::kFramesPerSecond;
    const std::chrono::milliseconds limit = kestrune::check::ChildTimeLimit(
        options, kestrune::check::kDefaultLengthTimeLimitBase, window_seconds / 5.0);
    if (const std::string self = kestrune::check::ThisProgramPath(argv[0]); !self.empty()) {
      lengths.emplace(limit, self, job, children);
    } else {  // no path to run afresh: a copy of this process searches each song
      lengths.emplace(
          limit,
          [search](const kestrune::check::Inspection& inspection, int song) {
            return kestrune::check::MeasureSongLength(inspection, song, search);
          },
          children);
    }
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
  return !written || kestrune::CloseStandardOutput() ? status : kExitFailure;
}
