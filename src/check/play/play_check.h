// Playing one song of a file with libgme, in the calling process, and what travels back from the
// child process that does it: the play check of kestrune-check and its --wav rendering.
//
// libgme is not safe on every file (a block pointer before the start of the file crashes it, a
// song beyond the song table trips an assertion), so these are meant to run in a child process
// (IsolatedJobs), on songs the inspection finds loadable.
#ifndef KESTRUNE_CHECK_PLAY_PLAY_CHECK_H_
#define KESTRUNE_CHECK_PLAY_PLAY_CHECK_H_

#include <string>
#include <string_view>

#include "check/inspect/file_report.h"
#include "check/jobs/play_messages.h"

namespace kestrune::check {

// The seconds at the start of a song in which the strongest tone is measured.
inline constexpr double kToneWindowSeconds = 0.1;

// Opens `bytes` with libgme, starts song `song` (from 0) and renders `seconds` of it: whether it
// starts, libgme's warnings (from opening the file and starting the song), the level over the
// seconds rendered and the strongest tone in the first window. Outcome kStarted or kRefused.
SongPlay PlaySong(std::string_view bytes, int song, double seconds);

// Renders `seconds` of song `song` to the WAV file `path`, 16-bit stereo at 44100 Hz.
WavRendering RenderSongToWav(std::string_view bytes, int song, double seconds,
                             const std::string& path);

// "libgme 0.6.3": the version of the libgme this program was built with.
std::string LibgmeVersion();

}  // namespace kestrune::check

#endif  // KESTRUNE_CHECK_PLAY_PLAY_CHECK_H_
