/*
 * Submits one play job per loadable song and writes what comes back into the report's play entries
 * and findings. Start prepares an entry for each song, raises the report's count in pending_ and
 * submits either a call of player_ or, when program_ is set, a fresh run fed with an encoded
 * SongJob. Each job's callback passes its outcome to Record, which decodes or classifies it; the
 * job that brings the count to zero also puts the findings in song order.
 */
#include "play_runner.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include "play_messages.h"
#include "song_job.h"

namespace kestrune::check {
namespace {

// The first line of what the child wrote to its standard error, e.g. libgme's failed assertion.
std::string FirstLine(const std::string& errors) {
  // Without a newline, find gives npos and substr takes the whole text. For example, "failed
  // \r\nmore" becomes "failed".
  const std::size_t end = errors.find('\n');
  std::string line = errors.substr(0, end);
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  return line;
}

}  // namespace

std::string SignalDescription(int signal) {
  std::string text = "signal " + std::to_string(signal);
  // strsignal may return null on some systems; the text is then just the number, such as "signal
  // 11".
  if (const char* name = strsignal(signal); name != nullptr) {
    text += " (";
    text += name;
    text += ')';
  }
  return text;
}

IsolatedJobs::FreshJob SongJobChild(const std::string& program, const SongJob& job) {
  IsolatedJobs::FreshJob child;
  child.program = program;
  child.arguments = {std::string(kSongJobArgument)};
  // The whole job, file bytes included, travels as the child's input; the single argument only
  // selects the song job mode.
  child.input = EncodeSongJob(job);
  child.resultFd = kSongJobResultFd;
  return child;
}

std::string CrashDescription(const JobOutcome& outcome) {
  // A nonzero signal takes precedence, and the exit status is used only when there is none.
  return outcome.signal != 0 ? SignalDescription(outcome.signal)
                             : "exit status " + std::to_string(outcome.exitStatus);
}

PlayRunner::PlayRunner(const PlaySettings& settings, SongPlayer player, IsolatedJobs& jobs)
    : settings_(settings), player_(std::move(player)), jobs_(jobs) {}

PlayRunner::PlayRunner(const PlaySettings& settings, std::string program, IsolatedJobs& jobs)
    : settings_(settings), program_(std::move(program)), jobs_(jobs) {}

void PlayRunner::Start(FileReport& report) {
  const int songs = report.SongCount();
  report.play.assign(static_cast<std::size_t>(songs), SongPlay{});
  // The entries were cleared above and no count is created, so Pending is false at once for a file
  // without songs.
  if (songs == 0) return;
  // The lambda below holds its own share of the bytes, which keeps them alive as long as the job
  // exists.
  const std::shared_ptr<const std::string> bytes = report.bytes;
  for (int song = 0; song < songs; ++song) {
    if (!report.inspection->Loadable(song)) continue;
    ++pending_[&report];
    const double seconds = settings_.seconds;
    IsolatedJobs::Done done = [this, &report, song](JobOutcome outcome) {
      Record(report, song, std::move(outcome));
    };
    if (program_.empty()) {
      jobs_.Submit(
          [this, bytes, song, seconds]() { return EncodeSongPlay(player_(*bytes, song, seconds)); },
          std::move(done), settings_.timeLimit);
      continue;
    }
    SongJob job;
    job.kind = SongJob::Kind::kPlay;
    job.song = song;
    job.seconds = seconds;
    job.bytes = *bytes;
    jobs_.SubmitFresh(SongJobChild(program_, job), std::move(done), settings_.timeLimit);
  }
}

void PlayRunner::Record(FileReport& report, int song, JobOutcome outcome) {
  // A reference into the report, so each case below updates the song's entry in place.
  SongPlay& play = report.play[static_cast<std::size_t>(song)];
  Finding finding = SongEntryFinding(report, song);
  bool found = true;
  switch (outcome.kind) {
    case JobOutcome::Kind::kFinished:
      if (std::optional<SongPlay> decoded = DecodeSongPlay(outcome.result)) {
        play = std::move(*decoded);
        // A decoded result becomes a finding only if the player refused the song. The kind and
        // detail set next are dropped otherwise.
        found = play.outcome == SongPlay::Outcome::kRefused;
        finding.kind = FindingKind::kPlayerRefuses;
        finding.detail = play.warning;
      } else {
        play.outcome = SongPlay::Outcome::kCrashed;
        finding.kind = FindingKind::kPlayerCrash;
        finding.detail = "the play check returned no result";
      }
      break;
    case JobOutcome::Kind::kCrashed:
      play.outcome = SongPlay::Outcome::kCrashed;
      finding.kind = FindingKind::kPlayerCrash;
      finding.detail = CrashDescription(outcome);
      // The child's first error line, if any, follows the description, as in "exit status 3,
      // assertion failed".
      if (const std::string line = FirstLine(outcome.errors); !line.empty()) {
        finding.detail += ", " + line;
      }
      break;
    case JobOutcome::Kind::kTimedOut:
      play.outcome = SongPlay::Outcome::kHung;
      finding.kind = FindingKind::kPlayerHang;
      finding.detail = "stopped after " + std::to_string(settings_.timeLimit.count()) + " ms";
      break;
    case JobOutcome::Kind::kNotRun:
      play.outcome = SongPlay::Outcome::kNotPlayed;
      found = false;
      break;
  }
  if (found) report.findings.push_back(std::move(finding));
  const auto pending = pending_.find(&report);
  // With two songs submitted the count goes 2, 1, 0, and only the second ending enters this
  // branch. The sort is stable, so findings with the same song number keep the order in which they
  // were added.
  if (--pending->second == 0) {
    pending_.erase(pending);
    // Children end in any order: the findings of playing stand in song order.
    std::stable_sort(report.findings.begin(), report.findings.end(),
                     [](const Finding& a, const Finding& b) { return a.song < b.song; });
  }
}

}  // namespace kestrune::check
