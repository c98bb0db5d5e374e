// The song length searches of a run (--length): every song of every file that libgme can load is
// searched in a child process of its own, several at once, and what each found is put into its
// file's report. A search whose child crashes or runs out of time leaves its song unmeasured,
// with a length-crash or length-hang finding; a song the inspection keeps from libgme is not
// searched at all, and the finding that keeps it says why.
#ifndef KESTRUNE_TOOLS_CHECK_LENGTH_RUNNER_H_
#define KESTRUNE_TOOLS_CHECK_LENGTH_RUNNER_H_

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "file_report.h"
#include "isolated_jobs.h"
#include "song_checks.h"
#include "song_job.h"

namespace kestrune::check {

class LengthRunner : public SongChecks {
 public:
  // Searches one song in the child: the inspection of its file and the song's number; nothing
  // when the song cannot be searched. MeasureSongLength (length_check.h) in the program; tests
  // give others.
  using SongMeasurer = std::function<std::optional<SongLength>(const Inspection&, int)>;

  // The children run among those of `jobs`, each under `time_limit`. REQUIRES: `jobs` outlives
  // this.
  LengthRunner(std::chrono::milliseconds time_limit, SongMeasurer measure, IsolatedJobs& jobs);
  // Each song searched by a fresh run of `program` as a song job (song_job.h) of `job`'s
  // options, which searches it with MeasureSongLength.
  LengthRunner(std::chrono::milliseconds time_limit, std::string program, const SongJob& options,
               IsolatedJobs& jobs);

  // Starts the searches of `report`'s songs, each loadable one in a child, waiting for earlier
  // children to end while all jobs are busy. report.lengths gets one entry per song at once,
  // filled in when the song's child ends. REQUIRES: `report` stays where it is until
  // Pending(report) is false.
  void Start(FileReport& report) override;

  bool Pending(const FileReport& report) const override { return pending_.count(&report) != 0; }

  bool WaitForOne() override { return jobs_.WaitForOne(); }

 private:
  void Record(FileReport& report, int song, JobOutcome outcome);

  std::chrono::milliseconds timeLimit_;
  SongMeasurer measure_;
  std::string program_;  // when not empty, the program whose fresh runs search the songs
  SongJob options_;
  IsolatedJobs& jobs_;
  std::map<const FileReport*, int> pending_;  // children still running per report
};

}  // namespace kestrune::check

#endif  // KESTRUNE_TOOLS_CHECK_LENGTH_RUNNER_H_
