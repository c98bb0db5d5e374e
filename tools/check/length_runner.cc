/*
 * Turns each loadable song of a report into one child job and folds the job's outcome back into
 * that report. Start sizes the result list, counts each job in pending_ and hands it to the shared
 * IsolatedJobs with a callback; the callback leads to Record, which stores a length or adds a
 * finding and then lowers the count. A non-empty program_ selects fresh program runs, otherwise
 * measure_ does the search. CrashDescription and SongJobChild are shared with the play checks.
 */
#include "length_runner.h"

#include <utility>

#include "length_messages.h"
#include "play_runner.h"

namespace kestrune::check {

LengthRunner::LengthRunner(std::chrono::milliseconds time_limit, SongMeasurer measure,
                           IsolatedJobs& jobs)
    : timeLimit_(time_limit), measure_(std::move(measure)), jobs_(jobs) {}

LengthRunner::LengthRunner(std::chrono::milliseconds time_limit, std::string program,
                           const SongJob& options, IsolatedJobs& jobs)
    : timeLimit_(time_limit), program_(std::move(program)), options_(options), jobs_(jobs) {
  // Whatever kind the caller's options carry, the copies made in Start must ask for a length
  // search.
  options_.kind = SongJob::Kind::kLength;
}

void LengthRunner::Start(FileReport& report) {
  const int songs = report.SongCount();
  report.lengths.assign(static_cast<std::size_t>(songs), std::nullopt);
  for (int song = 0; song < songs; ++song) {
    if (!report.inspection->Loadable(song)) continue;
    // Counted before the job is submitted, so Record finds an entry to lower whenever the callback
    // runs. The first use creates the entry at zero.
    ++pending_[&report];
    IsolatedJobs::Done done = [this, &report, song](JobOutcome outcome) {
      Record(report, song, std::move(outcome));
    };
    if (!program_.empty()) {
      SongJob job = options_;
      job.song = song;
      job.bytes = *report.bytes;
      jobs_.SubmitFresh(SongJobChild(program_, job), std::move(done), timeLimit_);
      continue;
    }
    // The child reads the inspection where the parent keeps it: its copy of the parent's memory.
    const Inspection* inspection = &*report.inspection;
    jobs_.Submit(
        [this, inspection, song]() {
          const std::optional<SongLength> length = measure_(*inspection, song);
          // An empty string stands for no length; Record reports any result that DecodeSongLength
          // rejects as a length-crash.
          return length ? EncodeSongLength(*length) : std::string();
        },
        std::move(done), timeLimit_);
  }
}

void LengthRunner::Record(FileReport& report, int song, JobOutcome outcome) {
  Finding finding = SongEntryFinding(report, song);
  bool found = true;
  switch (outcome.kind) {
    case JobOutcome::Kind::kFinished:
      if (std::optional<SongLength> length = DecodeSongLength(outcome.result)) {
        report.lengths[static_cast<std::size_t>(song)] = *length;
        found = false;
      } else {
        finding.kind = FindingKind::kLengthCrash;
        finding.detail = "the search returned no result";
      }
      break;
    case JobOutcome::Kind::kCrashed:
      finding.kind = FindingKind::kLengthCrash;
      finding.detail = CrashDescription(outcome);
      break;
    case JobOutcome::Kind::kTimedOut:
      finding.kind = FindingKind::kLengthHang;
      finding.detail = "stopped after " + std::to_string(timeLimit_.count()) + " ms";
      break;
    // The song stays unmeasured without a finding, but its job still has to be counted off below.
    case JobOutcome::Kind::kNotRun:
      found = false;
      break;
  }
  if (found) report.findings.push_back(std::move(finding));
  const auto pending = pending_.find(&report);
  // Lowered last, after every write to the report: once the entry is gone Pending is false and the
  // caller may move the report.
  if (--pending->second == 0) pending_.erase(pending);
}

}  // namespace kestrune::check
