// The play checks of a run (SongJobRunner with play jobs): each song that libgme can load is
// played for PlaySettings::seconds; a song whose child crashes or runs out of time becomes a
// player-crash or player-hang finding, one that libgme does not start a player-refuses finding.
#ifndef KESTRUNE_CHECK_JOBS_PLAY_RUNNER_H_
#define KESTRUNE_CHECK_JOBS_PLAY_RUNNER_H_

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "check/inspect/file_report.h"
#include "check/jobs/isolated_jobs.h"
#include "check/jobs/song_job_runner.h"

namespace kestrune::check {

struct PlaySettings {
  double seconds = 3.0;                        // of each song
  std::chrono::milliseconds timeLimit{13000};  // of each child
};

class PlayRunner : public SongJobRunner {
 public:
  // Plays one song in a forked child: the file's bytes, the song's number, the seconds to play.
  // For tests, which give players of their own.
  using SongPlayer = std::function<SongPlay(std::string_view, int, double)>;

  PlayRunner(const PlaySettings& settings, SongPlayer player, IsolatedJobs& jobs);
  // Each song played by a fresh run of `program` as a song job, which plays it with PlaySong.
  PlayRunner(const PlaySettings& settings, std::string program, IsolatedJobs& jobs);
};

}  // namespace kestrune::check

#endif  // KESTRUNE_CHECK_JOBS_PLAY_RUNNER_H_
