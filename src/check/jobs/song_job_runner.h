// The song checks of a run: every song of every file that libgme can load is played with libgme
// or has its length searched, each in a child process of its own, several at once, and what each
// showed is put into its file's report. One runner for both kinds of job: a child that crashes
// or runs out of time becomes the kind's crash or hang finding (player-crash, player-hang;
// length-crash, length-hang); a song the inspection keeps from libgme is not given to a child.
#ifndef KESTRUNE_CHECK_JOBS_SONG_JOB_RUNNER_H_
#define KESTRUNE_CHECK_JOBS_SONG_JOB_RUNNER_H_

#include <chrono>
#include <functional>
#include <map>
#include <string>

#include "check/inspect/file_report.h"
#include "check/jobs/isolated_jobs.h"
#include "check/jobs/song_checks.h"
#include "check/jobs/song_job.h"

namespace kestrune::check {

class SongJobRunner : public SongChecks {
 public:
  // Does a job in a forked child and returns its result in the encoding of its kind: for tests,
  // which give players and searches of their own.
  using InChild = std::function<std::string(const SongJob&)>;

  // The jobs of `settings.kind`, with its seconds or search options, each done by a fresh run of
  // `program` (song_job.h): the result depends on the file and the song alone. The children run
  // among those of `jobs` (shared with the other runners of the run, so that -j bounds them
  // all), each under `time_limit`. REQUIRES: `jobs` outlives this.
  SongJobRunner(const SongJob& settings, std::chrono::milliseconds time_limit, std::string program,
                IsolatedJobs& jobs);
  // The same, each job done by `in_child` in a forked child.
  SongJobRunner(const SongJob& settings, std::chrono::milliseconds time_limit, InChild in_child,
                IsolatedJobs& jobs);

  // Starts the jobs of `report`'s songs, each loadable one in a child, waiting for earlier ones
  // to end while all `jobs` are busy. report.play (play jobs) or report.lengths (length jobs)
  // gets one entry per song at once, filled in when the song's child ends. REQUIRES: `report`
  // stays where it is until Pending(report) is false.
  void Start(FileReport& report) override;

  bool Pending(const FileReport& report) const override { return pending_.count(&report) != 0; }

  // Waits until at least one child has ended; false at once when none runs.
  bool WaitForOne() override { return jobs_.WaitForOne(); }

 private:
  void Record(FileReport& report, int song, JobOutcome outcome);
  // Puts a finished job's result into the report; false when the bytes are no such result.
  bool TakeResult(FileReport& report, int song, const std::string& result, Finding& finding,
                  bool* found);

  SongJob settings_;
  std::chrono::milliseconds timeLimit_;
  std::string program_;  // when not empty, the program whose fresh runs do the jobs
  InChild inChild_;
  IsolatedJobs& jobs_;
  std::map<const FileReport*, int> pending_;  // children still running per report
};

// The fresh run of `program` that does `job`.
IsolatedJobs::FreshJob SongJobChild(const std::string& program, const SongJob& job);

// The name of a signal and its number, e.g. "signal 11 (Segmentation fault)".
std::string SignalDescription(int signal);

// How a crashed child ended: the signal, as SignalDescription says it, or "exit status 3".
std::string CrashDescription(const JobOutcome& outcome);

}  // namespace kestrune::check

#endif  // KESTRUNE_CHECK_JOBS_SONG_JOB_RUNNER_H_
