/*
 * Sets up a SongJobRunner for play jobs, done either by a player function in a forked child or by
 * fresh runs of a program.
 */
#include "check/jobs/play_runner.h"

#include <utility>

#include "check/jobs/play_messages.h"

namespace kestrune::check {
namespace {

SongJob PlayJob(const PlaySettings& settings) {
  SongJob job;
  job.kind = SongJob::Kind::kPlay;
  job.seconds = settings.seconds;
  return job;
}

}  // namespace

PlayRunner::PlayRunner(const PlaySettings& settings, SongPlayer player, IsolatedJobs& jobs)
    : SongJobRunner(
          PlayJob(settings), settings.timeLimit,
          [player = std::move(player)](const SongJob& job) {
            // Encoded in the child, since only bytes travel back; the parent reads them with
            // DecodeSongPlay.
            return EncodeSongPlay(player(job.bytes, job.song, job.seconds));
          },
          jobs) {}

PlayRunner::PlayRunner(const PlaySettings& settings, std::string program, IsolatedJobs& jobs)
    : SongJobRunner(PlayJob(settings), settings.timeLimit, std::move(program), jobs) {}

}  // namespace kestrune::check
