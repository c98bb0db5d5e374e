/*
 * Turns one track of the first path given into a WAV file and a WavRun holding the exit status and
 * the texts to print. The file is inspected first, and a track that is absent or not loadable is
 * turned away before libgme gets it. The rendering then runs as a job in a child process, which
 * writes the WAV file itself and sends back an encoded WavRendering. Timeout, crash, refusal to
 * start, warning and write error are told apart in that order.
 */
#include "check/play/play_wav.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "base/notation.h"
#include "base/printable.h"
#include "check/inspect/check_input.h"
#include "check/jobs/isolated_jobs.h"
#include "check/jobs/play_runner.h"
#include "check/play/play_check.h"
#include "check/report/append_format.h"

namespace kestrune::check {
namespace {

// A line of the complaints: "kestrune-check: " and `text`.
void Complain(WavRun& run, std::string_view text) {
  run.complaints += "kestrune-check: ";
  run.complaints += text;
  run.complaints += '\n';
}

// "track 3".
std::string Track(int track) {
  std::string text = "track ";
  AppendDecimal(text, track);
  return text;
}

// Ends the run with a single complaint and an empty report, so RenderWav can return it directly.
WavRun Failed(std::string_view text, int status = kExitProblem) {
  WavRun run;
  run.exitStatus = status;
  Complain(run, text);
  return run;
}

}  // namespace

WavRun RenderWav(const CheckOptions& options) {
  CheckInput input;
  input.path = options.paths.front();
  input.script = IsScriptName(input.path);
  const FileReport report = CheckOne(input);
  const std::string name = PrintableName(report.path);
  if (!report.inspection || !report.inspection->read.file) {
    std::string message;
    // Keeps the first finding that yields a text; later ones are passed over.
    ForEachFinding(report, [&](const Finding& finding) {
      if (message.empty()) AppendFindingMessage(finding, message);
    });
    std::string text = name;
    text += ": ";
    AppendOneLine(text, message);
    return Failed(text);
  }
  const int songs = report.SongCount();
  // Must come before Loadable and the indexing below, which take the track as an index from 0.
  // With 3 songs and track 3 the text ends in "has 3 tracks, no track 3".
  if (options.track >= songs) {
    std::string text = name;
    text += " has ";
    AppendDecimal(text, songs);
    text += songs == 1 ? " track, no " : " tracks, no ";
    text += Track(options.track);
    return Failed(text, kExitUsage);
  }
  const int song = options.track;
  const Inspection& inspection = *report.inspection;
  if (!inspection.Loadable(song)) {
    // A song that is not loadable must have a blockingFinding: it is used as an index here without
    // a further test.
    const Finding& reason = inspection.findings[static_cast<std::size_t>(
        inspection.songs[static_cast<std::size_t>(song)].blockingFinding)];
    std::string text = Track(options.track);
    text += " is not played: ";
    text += reason.rule().code;
    text += " (";
    std::string message;
    AppendFindingMessage(reason, message);
    AppendOneLine(text, message);
    text += ')';
    return Failed(text);
  }
  double seconds = 10.0;  // for a song whose length the file does not give
  const std::uint16_t frames =
      inspection.read.file->songs[static_cast<std::size_t>(song)].data.songLength;
  // Seconds given in the options win over the length in the file. The song's fade is not added to
  // its length.
  if (options.secondsGiven) {
    seconds = options.seconds;
  } else if (frames > 0) {
    seconds = frames / static_cast<double>(kFramesPerSecond);
  }
  IsolatedJobs jobs(1, ChildTimeLimit(options, kDefaultTimeLimitBase, seconds));
  JobOutcome outcome;
  const std::shared_ptr<const std::string> bytes = report.bytes;
  // The first function hands its result over as a string, since variables set in the child do not
  // reach this process; the second stores how the job ended. Both capture locals by reference, so
  // WaitForAll must return before outcome is read.
  jobs.Submit(
      [&]() { return EncodeWavRendering(RenderSongToWav(*bytes, song, seconds, options.wav)); },
      [&](JobOutcome ended) { outcome = std::move(ended); });
  jobs.WaitForAll();
  if (outcome.kind == JobOutcome::Kind::kTimedOut) {
    std::string text = "libgme did not finish ";
    text += Track(options.track);
    text += " in time";
    return Failed(text);
  }
  // A finished job whose result cannot be decoded also yields nullopt and is reported as a crash.
  const std::optional<WavRendering> rendering = outcome.kind == JobOutcome::Kind::kFinished
                                                    ? DecodeWavRendering(outcome.result)
                                                    : std::nullopt;
  if (!rendering) {
    std::string text = "libgme crashed on ";
    text += Track(options.track);
    text += " (";
    text += CrashDescription(outcome);
    text += ')';
    return Failed(text);
  }
  if (!rendering->started) {
    std::string text = Track(options.track);
    text += " does not start: ";
    AppendOneLine(text, rendering->warning);
    return Failed(text);
  }
  WavRun run;
  // A warning changes the exit status but does not end the run: the WAV file can still have been
  // written and is then reported below.
  if (!rendering->warning.empty()) {
    std::string text = "warning from libgme: ";
    AppendOneLine(text, rendering->warning);
    Complain(run, text);
    run.exitStatus = kExitProblem;
  }
  if (!rendering->error.empty()) {
    std::string text;
    AppendWithoutControls(text, rendering->error);  // it names the WAV file
    Complain(run, text);
    run.exitStatus = kExitProblem;
    return run;
  }
  run.report = PrintableName(options.wav);
  run.report += ": ";
  run.report += Track(options.track);
  run.report += ", ";
  AppendFixed(run.report, rendering->seconds, 2);
  run.report += " s, 44100 Hz stereo\n";
  return run;
}

}  // namespace kestrune::check
