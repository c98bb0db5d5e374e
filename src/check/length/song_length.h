// How long a song plays, found by running its Z80 code: whether it starts over (and after how
// many frames, for how many), falls silent, runs away, or does none of these within the window.
// The machine is set up and clocked as libgme does it (src/machine/MACHINE.md).
#ifndef KESTRUNE_CHECK_LENGTH_SONG_LENGTH_H_
#define KESTRUNE_CHECK_LENGTH_SONG_LENGTH_H_

#include <cstdint>
#include <vector>

#include "check/inspect/song_length.h"
#include "machine/machine_song.h"

namespace kestrune::length {

struct LengthOptions {
  // T-states between two interrupts while the song drives the Spectrum's ports (69,888 for the
  // 48K machine, 71,680 for the Pentagon); a CPC song always gets kCpcFrameTstates, as in libgme.
  std::uint32_t frameTstates = kSpectrumFrameTstates;
  // The search stops after this many frames (15:00).
  std::uint32_t windowFrames = 15 * 60 * kFramesPerSecond;
  // This many silent frames in a row end the song (3 s).
  std::uint32_t silenceFrames = 3 * kFramesPerSecond;
  // A looping song is suggested to play its intro and this many periods of its loop ...
  std::uint32_t loops = 2;
  // ... and then to fade during this many frames (5 s).
  std::uint32_t fadeFrames = 5 * kFramesPerSecond;

  // Whether every field lies in the range FindSongLength accepts: frameTstates 1,000 to
  // 1,000,000, windowFrames 1 to 1,000,000, silenceFrames 1 or more, loops 1 to 1,000 and
  // fadeFrames up to kMaxStoredFrames.
  bool Valid() const;
};

// The search's result is the one type that the report, the child processes and the programs
// carry (check/inspect/song_length.h).
using check::SongEnd;
using check::SongEndName;
using check::SongLength;

// Runs the song as libgme starts it, frame by frame, for at most options.windowFrames frames
// (plus, once for each match of two frames' state hashes, a re-run of at most a sixteenth of the
// frames run so far to confirm it), and says how it ends (its windowFrames: options.windowFrames).
// A silence ends the song only when the sound does not come back within the window, or the machine
// repeats in it: a pause is no end. Always returns: the Z80 code may do anything, the work stays
// bounded by the window and the memory by a few megabytes. REQUIRES: options.Valid(). A song
// without blocks is run as libgme would run it if it did not refuse it (init 0 then calls address
// 0); callers hand over only songs libgme loads.
SongLength FindSongLength(const SongImage& song, const LengthOptions& options);

// Sets the suggested songlength and fadelength of `result` from its other fields, as
// FindSongLength does (after a caller has changed its heard loop).
void SuggestLength(const LengthOptions& options, SongLength& result);

}  // namespace kestrune::length

#endif  // KESTRUNE_CHECK_LENGTH_SONG_LENGTH_H_
