// The song length searches of a run (--length; SongJobRunner with length jobs): each song that
// libgme can load is searched; a search whose child crashes or runs out of time leaves its song
// unmeasured, with a length-crash or length-hang finding. A song the inspection keeps from libgme
// is not searched, and the finding that keeps it says why.
#ifndef KESTRUNE_CHECK_JOBS_LENGTH_RUNNER_H_
#define KESTRUNE_CHECK_JOBS_LENGTH_RUNNER_H_

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "check/inspect/file_report.h"
#include "check/inspect/inspection.h"
#include "check/jobs/isolated_jobs.h"
#include "check/jobs/song_job_runner.h"

namespace kestrune::check {

class LengthRunner : public SongJobRunner {
 public:
  // Searches one song in a forked child: the inspection of its file and the song's number;
  // nothing when the song cannot be searched. For tests, which give searches of their own.
  using SongMeasurer = std::function<std::optional<SongLength>(const Inspection&, int)>;

  LengthRunner(std::chrono::milliseconds time_limit, SongMeasurer measure, IsolatedJobs& jobs);
  // Each song searched by a fresh run of `program` as a song job of `options`' search options,
  // which searches it with MeasureSongLength.
  LengthRunner(std::chrono::milliseconds time_limit, std::string program, const SongJob& options,
               IsolatedJobs& jobs);
};

}  // namespace kestrune::check

#endif  // KESTRUNE_CHECK_JOBS_LENGTH_RUNNER_H_
