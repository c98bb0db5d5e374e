// The play checks of a run: every song of every file that libgme can load is played in a child
// process of its own, several at once, and what each showed is put into its file's report. A song
// whose child crashes or runs out of time becomes a player-crash or player-hang finding; a song
// the inspection keeps from libgme is not played at all.
#ifndef KESTRUNE_TOOLS_CHECK_PLAY_RUNNER_H_
#define KESTRUNE_TOOLS_CHECK_PLAY_RUNNER_H_

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "file_report.h"
#include "isolated_jobs.h"
#include "song_checks.h"
#include "song_job.h"

namespace kestrune::check {

struct PlaySettings {
  double seconds = 3.0;                        // of each song
  std::chrono::milliseconds timeLimit{13000};  // of each child
};

class PlayRunner : public SongChecks {
 public:
  // Plays one song in the child: the file's bytes, the song's number, the seconds to play.
  // PlaySong (play_check.h) in the program; tests give others.
  using SongPlayer = std::function<SongPlay(std::string_view, int, double)>;

  // Its children run among those of `jobs` (shared with other parts of the run, so that -j
  // bounds them all), each under settings.timeLimit. REQUIRES: `jobs` outlives this.
  PlayRunner(const PlaySettings& settings, SongPlayer player, IsolatedJobs& jobs);
  // Each song played by a fresh run of `program` as a song job (song_job.h), which plays it with
  // PlaySong: the result depends on the file and the song alone.
  PlayRunner(const PlaySettings& settings, std::string program, IsolatedJobs& jobs);

  // Starts the play checks of `report`'s songs, each loadable one in a child, waiting for
  // earlier ones to end while all `jobs` are busy. report.play gets one entry per song at once;
  // a played song's entry is filled in when its child ends. REQUIRES: `report` stays where it is
  // until Pending(report) is false.
  void Start(FileReport& report) override;

  // Whether songs of `report` are still being played.
  bool Pending(const FileReport& report) const override { return pending_.count(&report) != 0; }

  // Waits until at least one child has ended; false at once when none runs.
  bool WaitForOne() override { return jobs_.WaitForOne(); }

 private:
  void Record(FileReport& report, int song, JobOutcome outcome);

  PlaySettings settings_;
  SongPlayer player_;
  std::string program_;  // when not empty, the program whose fresh runs play the songs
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

#endif  // KESTRUNE_TOOLS_CHECK_PLAY_RUNNER_H_
