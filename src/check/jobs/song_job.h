// One song's check as a child process gets it: play the song with libgme or search its length,
// with the file's bytes. The child is a fresh run of the program (IsolatedJobs::SubmitFresh), so
// what it does depends on the job alone, not on what the run did before; the job travels to it
// as bytes and back again. Kept apart from libgme and the emulator, like the results' codecs.
#ifndef KESTRUNE_CHECK_JOBS_SONG_JOB_H_
#define KESTRUNE_CHECK_JOBS_SONG_JOB_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrune::check {

struct SongJob {
  enum class Kind : std::uint8_t { kPlay, kLength };
  Kind kind = Kind::kPlay;
  int song = 0;        // from 0
  double seconds = 0;  // kPlay: of the song to render
  // kLength: the search's options, as length::LengthOptions holds them.
  std::uint32_t frameTstates = 0;
  std::uint32_t windowFrames = 0;
  std::uint32_t silenceFrames = 0;
  std::uint32_t loops = 0;
  std::uint32_t fadeFrames = 0;
  std::string bytes;  // the whole file
};

// `job` as key=value lines, then the file's bytes; and back, nothing when the bytes are not
// such a job.
std::string EncodeSongJob(const SongJob& job);
std::optional<SongJob> DecodeSongJob(std::string_view bytes);

// The hidden first argument that makes the program run one song job: the job on its standard
// input, the result on kSongJobResultFd, its standard output unused.
inline constexpr std::string_view kSongJobArgument = "--internal-song-job";
inline constexpr int kSongJobResultFd = 3;

}  // namespace kestrune::check

#endif  // KESTRUNE_CHECK_JOBS_SONG_JOB_H_
