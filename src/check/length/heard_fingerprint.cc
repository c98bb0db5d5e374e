/*
 * Runs a song on a fresh machine, skips its silent start and folds the hash of each heard frame
 * after it, in order, into one number.
 */
#include "check/length/heard_fingerprint.h"

#include "machine/player_machine.h"
#include "machine/sound_stream.h"
#include "machine/state_hash.h"

namespace kestrune::length {

HeardFingerprint FingerprintOf(const SongImage& song, std::uint32_t frames, std::uint32_t maxOffset,
                               std::uint32_t frameTstates) {
  PlayerMachine machine(song, frameTstates);
  HeardFingerprint fingerprint;
  std::uint64_t hash = 0xF1A6E5;
  std::uint32_t hashed = 0;
  for (std::uint32_t frame = 0; frame < maxOffset + frames && hashed < frames; ++frame) {
    const FrameEnd end = machine.RunFrame();
    if (!fingerprint.sounds) {
      if (machine.lastSound().silent) {
        if (end.stopped) break;  // silent for ever
        continue;
      }
      fingerprint.sounds = true;
      fingerprint.offset = frame;
    }
    hash = MixInto(hash, HeardHash(machine.lastHeard()));
    ++hashed;
  }
  // With `maxOffset` 500 and `frames` 1000, a song first sounding at frame 700 has only 800 frames
  // hashed; mixing in the count makes that length part of the fingerprint.
  if (fingerprint.sounds) fingerprint.hash = MixInto(hash, hashed);
  return fingerprint;
}

}  // namespace kestrune::length
