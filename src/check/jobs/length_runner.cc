/*
 * Sets up the base runner for length searches, either with a function that measures a song and
 * returns the encoded line or with a program to run; both ways fix the job's kind first.
 */
#include "check/jobs/length_runner.h"

#include <utility>

#include "check/jobs/length_messages.h"

namespace kestrune::check {
namespace {

// Works on a copy: whatever kind the caller's options had is replaced, and theirs stays unchanged.
SongJob LengthJob(SongJob options) {
  options.kind = SongJob::Kind::kLength;
  return options;
}

}  // namespace

LengthRunner::LengthRunner(std::chrono::milliseconds time_limit, SongMeasurer measure,
                           IsolatedJobs& jobs)
    : SongJobRunner(
          LengthJob(SongJob{}), time_limit,
          [measure = std::move(measure)](const SongJob& job) {
            // The child inspects the bytes anew, as a fresh run of the program does.
            const Inspection inspection = Inspect(job.bytes);
            const std::optional<SongLength> length = measure(inspection, job.song);
            // Empty text stands for no length; it can't be mistaken for a result, since an encoded
            // one ends in a newline.
            return length ? EncodeSongLength(*length) : std::string();
          },
          jobs) {}

LengthRunner::LengthRunner(std::chrono::milliseconds time_limit, std::string program,
                           const SongJob& options, IsolatedJobs& jobs)
    : SongJobRunner(LengthJob(options), time_limit, std::move(program), jobs) {}

}  // namespace kestrune::check
