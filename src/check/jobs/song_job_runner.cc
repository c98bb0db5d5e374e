/*
 * Runs one child per loadable song and turns the way each child ended into a report entry and,
 * where due, a finding. Start submits the jobs to the shared IsolatedJobs; the callback of each
 * calls Record, which has TakeResult decode the result of a child that finished. pending_ ties the
 * two together: Start counts a report's children up, Record counts them down. The callbacks hold
 * the report and this runner by reference, so both must stay in place until the last one has run.
 */
#include "check/jobs/song_job_runner.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include "check/jobs/length_messages.h"
#include "check/jobs/play_messages.h"

namespace kestrune::check {
namespace {

// The first line of what the child wrote to its standard error, e.g. libgme's failed assertion.
std::string FirstLine(const std::string& errors) {
  const std::size_t end = errors.find('\n');
  // Without a newline, end is npos and substr takes the whole text.
  std::string line = errors.substr(0, end);
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  return line;
}

// What a child of each kind that ends badly comes to.
struct KindFindings {
  FindingKind crash;
  FindingKind hang;
  const char* noResult;  // the detail of a child that ended well and said nothing readable
};

KindFindings FindingsOf(SongJob::Kind kind) {
  return kind == SongJob::Kind::kPlay
             ? KindFindings{FindingKind::kPlayerCrash, FindingKind::kPlayerHang,
                            "the play check returned no result"}
             : KindFindings{FindingKind::kLengthCrash, FindingKind::kLengthHang,
                            "the search returned no result"};
}

}  // namespace

IsolatedJobs::FreshJob SongJobChild(const std::string& program, const SongJob& job) {
  IsolatedJobs::FreshJob child;
  child.program = program;
  child.name = "kestrune-check";  // the name libgme's failed assertions give, as in a copy
  child.arguments = {std::string(kSongJobArgument)};
  child.input = EncodeSongJob(job);
  // A descriptor of its own keeps whatever is printed to standard output out of the encoded
  // result.
  child.resultFd = kSongJobResultFd;
  return child;
}

std::string SignalDescription(int signal) {
  std::string text = "signal " + std::to_string(signal);
  if (const char* name = strsignal(signal); name != nullptr) {
    text += " (";
    text += name;
    text += ')';
  }
  return text;
}

std::string CrashDescription(const JobOutcome& outcome) {
  // A signal of 0 means that no signal ended the child, so its exit status tells what happened.
  return outcome.signal != 0 ? SignalDescription(outcome.signal)
                             : "exit status " + std::to_string(outcome.exitStatus);
}

// `program` must not be empty: Start takes an empty program_ as the sign to call inChild_, which
// stays unset here.
SongJobRunner::SongJobRunner(const SongJob& settings, std::chrono::milliseconds time_limit,
                             std::string program, IsolatedJobs& jobs)
    : settings_(settings), timeLimit_(time_limit), program_(std::move(program)), jobs_(jobs) {}

SongJobRunner::SongJobRunner(const SongJob& settings, std::chrono::milliseconds time_limit,
                             InChild in_child, IsolatedJobs& jobs)
    : settings_(settings), timeLimit_(time_limit), inChild_(std::move(in_child)), jobs_(jobs) {}

void SongJobRunner::Start(FileReport& report) {
  const int songs = report.SongCount();
  // The entries are made before any child is submitted, because Record and TakeResult index them
  // by song. Songs that are skipped below keep the default entry.
  if (settings_.kind == SongJob::Kind::kPlay) {
    report.play.assign(static_cast<std::size_t>(songs), SongPlay{});
  } else {
    report.lengths.assign(static_cast<std::size_t>(songs), std::nullopt);
  }
  for (int song = 0; song < songs; ++song) {
    if (!report.inspection->Loadable(song)) continue;
    // Counted before the submit, which may wait for earlier children to end. With song 0 still
    // running, song 1 raises the count to 2, so the end of song 0 leaves 1 and the report stays
    // pending.
    ++pending_[&report];
    SongJob job = settings_;
    job.song = song;
    job.bytes = *report.bytes;
    IsolatedJobs::Done done = [this, &report, song](JobOutcome outcome) {
      Record(report, song, std::move(outcome));
    };
    if (program_.empty()) {
      jobs_.Submit([this, job = std::move(job)]() { return inChild_(job); }, std::move(done),
                   timeLimit_);
    } else {
      jobs_.SubmitFresh(SongJobChild(program_, job), std::move(done), timeLimit_);
    }
  }
}

// On false neither the report nor *found has been changed. A play result is stored even when
// libgme refused the song, and the refusal also becomes a finding with the warning as its detail;
// a length result never makes a finding. The finding's kind and detail are filled in for every
// play result, but count only when *found is true.
bool SongJobRunner::TakeResult(FileReport& report, int song, const std::string& result,
                               Finding& finding, bool* found) {
  const auto index = static_cast<std::size_t>(song);
  if (settings_.kind == SongJob::Kind::kPlay) {
    std::optional<SongPlay> decoded = DecodeSongPlay(result);
    if (!decoded) return false;
    report.play[index] = std::move(*decoded);
    *found = report.play[index].outcome == SongPlay::Outcome::kRefused;
    finding.kind = FindingKind::kPlayerRefuses;
    finding.detail = report.play[index].warning;
    return true;
  }
  const std::optional<SongLength> length = DecodeSongLength(result);
  if (!length) return false;
  report.lengths[index] = *length;
  *found = false;
  return true;
}

void SongJobRunner::Record(FileReport& report, int song, JobOutcome outcome) {
  const bool play = settings_.kind == SongJob::Kind::kPlay;
  const KindFindings kinds = FindingsOf(settings_.kind);
  // Null for length jobs: their entry has no outcome to set and stays empty unless a result is
  // decoded.
  SongPlay* const played = play ? &report.play[static_cast<std::size_t>(song)] : nullptr;
  Finding finding = SongEntryFinding(report, song);
  bool found = true;
  switch (outcome.kind) {
    case JobOutcome::Kind::kFinished:
      // A child that ended well but left unreadable bytes is reported as a crash. `found` is still
      // true then, since TakeResult leaves it alone when it fails.
      if (!TakeResult(report, song, outcome.result, finding, &found)) {
        if (played != nullptr) played->outcome = SongPlay::Outcome::kCrashed;
        finding.kind = kinds.crash;
        finding.detail = kinds.noResult;
      }
      break;
    case JobOutcome::Kind::kCrashed:
      if (played != nullptr) played->outcome = SongPlay::Outcome::kCrashed;
      finding.kind = kinds.crash;
      finding.detail = CrashDescription(outcome);
      // Gives details such as "exit status 3, " followed by the child's first error line; without
      // such a line the description stands alone.
      if (const std::string line = FirstLine(outcome.errors); !line.empty()) {
        finding.detail += ", " + line;
      }
      break;
    case JobOutcome::Kind::kTimedOut:
      if (played != nullptr) played->outcome = SongPlay::Outcome::kHung;
      finding.kind = kinds.hang;
      finding.detail = "stopped after " + std::to_string(timeLimit_.count()) + " ms";
      break;
    // A job that was never run says nothing about the song, so it makes no finding, yet it still
    // counts down below.
    case JobOutcome::Kind::kNotRun:
      if (played != nullptr) played->outcome = SongPlay::Outcome::kNotPlayed;
      found = false;
      break;
  }
  if (found) report.findings.push_back(std::move(finding));
  const auto pending = pending_.find(&report);
  // Start has counted this child, so the entry exists. It is erased at zero because Pending looks
  // only for its presence, not its value. The sort waits for the last child, and being stable it
  // keeps the findings of one song in the order they were added.
  if (--pending->second == 0) {
    pending_.erase(pending);
    // Children end in any order: the findings of the songs stand in song order.
    std::stable_sort(report.findings.begin(), report.findings.end(),
                     [](const Finding& a, const Finding& b) { return a.song < b.song; });
  }
}

}  // namespace kestrune::check
