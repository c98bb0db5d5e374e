// What a song sounds like, frame by frame, as the proof of a mend compares it: one value a frame
// that differs wherever what reaches the ear differs. Behind an interface, so that a finer
// stream (the samples themselves, say) can stand in for today's without touching the proof.
#ifndef KESTRUNE_FIX_SOUND_STREAM_H_
#define KESTRUNE_FIX_SOUND_STREAM_H_

#include <cstdint>
#include <functional>
#include <memory>

#include "check/length/song_length.h"

namespace kestrune::fix {

class SoundStream {
 public:
  virtual ~SoundStream() = default;
  // Plays the next frame and returns what it sounds like.
  virtual std::uint64_t NextFrame() = 0;
};

// Starts the stream of a song as a player starts it.
using SoundStreamMaker = std::function<std::unique_ptr<SoundStream>(const length::SongImage&)>;

// The stream of the length search's machine (libz80ex, clocked as libgme): each frame's hash of
// what the program told the sound chip and the beeper (SoundTracker), `frameTstates` a frame
// while the song drives the Spectrum's ports.
SoundStreamMaker MachineSoundStreams(std::uint32_t frameTstates);

}  // namespace kestrune::fix

#endif  // KESTRUNE_FIX_SOUND_STREAM_H_
