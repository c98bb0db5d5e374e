// A fingerprint of what a listener hears of a song: the hash of its sound stream (sound_stream.h)
// over a stretch of frames from the first that sounds, so that songs that play the same music
// have the same fingerprint whatever their files say and wherever their code lies, and however
// long they take to start.
#ifndef KESTRUNE_CHECK_LENGTH_HEARD_FINGERPRINT_H_
#define KESTRUNE_CHECK_LENGTH_HEARD_FINGERPRINT_H_

#include <cstdint>

#include "check/length/song_length.h"

namespace kestrune::length {

struct HeardFingerprint {
  bool sounds = false;       // a frame sounded within the frames run; else no fingerprint
  std::uint32_t offset = 0;  // the frames before the first that sounds
  std::uint64_t hash = 0;    // of the heard frames from there on, `frames` of them
  bool operator==(const HeardFingerprint&) const = default;
};

// Runs `song` for at most maxOffset + frames frames, as FindSongLength runs it, and fingerprints
// the `frames` frames from the first that is not silent (SoundTracker's silence). The memory is
// the machine's; the stream is hashed as it goes. REQUIRES: frames > 0.
HeardFingerprint FingerprintOf(const SongImage& song, std::uint32_t frames, std::uint32_t maxOffset,
                               std::uint32_t frameTstates);

}  // namespace kestrune::length

#endif  // KESTRUNE_CHECK_LENGTH_HEARD_FINGERPRINT_H_
