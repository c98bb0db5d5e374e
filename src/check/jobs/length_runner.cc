#include "check/jobs/length_runner.h"

#include <utility>

#include "check/jobs/length_messages.h"
#include "check/jobs/play_runner.h"

namespace kestrune::check {

LengthRunner::LengthRunner(std::chrono::milliseconds time_limit, SongMeasurer measure,
                           IsolatedJobs& jobs)
    : timeLimit_(time_limit), measure_(std::move(measure)), jobs_(jobs) {}

void LengthRunner::Start(FileReport& report) {
  const int songs = report.SongCount();
  report.lengths.assign(static_cast<std::size_t>(songs), std::nullopt);
  for (int song = 0; song < songs; ++song) {
    if (!report.inspection->Loadable(song)) continue;
    ++pending_[&report];
    // The child reads the inspection where the parent keeps it: its copy of the parent's memory.
    const Inspection* inspection = &*report.inspection;
    jobs_.Submit(
        [this, inspection, song]() {
          const std::optional<SongLength> length = measure_(*inspection, song);
          return length ? EncodeSongLength(*length) : std::string();
        },
        [this, &report, song](JobOutcome outcome) { Record(report, song, std::move(outcome)); },
        timeLimit_);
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
    case JobOutcome::Kind::kNotRun:
      found = false;
      break;
  }
  if (found) report.findings.push_back(std::move(finding));
  const auto pending = pending_.find(&report);
  if (--pending->second == 0) pending_.erase(pending);
}

}  // namespace kestrune::check
