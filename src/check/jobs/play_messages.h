// What travels back from the child process that plays a song or renders it to a WAV file: the
// result as bytes, and back again. Kept apart from libgme, so that the runner of the children
// and its tests need none.
#ifndef KESTRUNE_CHECK_JOBS_PLAY_MESSAGES_H_
#define KESTRUNE_CHECK_JOBS_PLAY_MESSAGES_H_

#include <optional>
#include <string>
#include <string_view>

#include "check/inspect/file_report.h"

namespace kestrune::check {

// A SongPlay of outcome kStarted or kRefused as bytes, and back; nothing when the bytes are not
// such a result.
std::string EncodeSongPlay(const SongPlay& play);
std::optional<SongPlay> DecodeSongPlay(std::string_view bytes);

// What rendering a song to a WAV file came to.
struct WavRendering {
  bool started = false;
  std::string warning;  // libgme's warnings, or its error when the song did not start
  std::string error;    // why the WAV file could not be written; empty when it was
  double seconds = 0;   // rendered
};

std::string EncodeWavRendering(const WavRendering& rendering);
std::optional<WavRendering> DecodeWavRendering(std::string_view bytes);

}  // namespace kestrune::check

#endif  // KESTRUNE_CHECK_JOBS_PLAY_MESSAGES_H_
