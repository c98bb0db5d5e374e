// Writes rendered sound as a 16-bit PCM stereo WAV file.
#ifndef KESTRUNE_CHECK_PLAY_WAV_FILE_H_
#define KESTRUNE_CHECK_PLAY_WAV_FILE_H_

#include <string>

#include "check/play/gme_player.h"

namespace kestrune::check {

// Writes `sound` at `sampleRate` to `path`, replacing an existing file. Returns false and stores
// the reason in *error when the file cannot be written.
bool WriteWav(const std::string& path, const StereoSound& sound, int sampleRate,
              std::string* error);

}  // namespace kestrune::check

#endif  // KESTRUNE_CHECK_PLAY_WAV_FILE_H_
