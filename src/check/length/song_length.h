// How long a song plays, found by running its Z80 code: whether it starts over (and after how
// many frames, for how many), falls silent, runs away, or does none of these within the window.
// The machine is set up and clocked as libgme does it (src/machine/MACHINE.md).
#ifndef KESTRUNE_CHECK_LENGTH_SONG_LENGTH_H_
#define KESTRUNE_CHECK_LENGTH_SONG_LENGTH_H_

#include <cstdint>
#include <string_view>
#include <vector>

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

enum class EndKind : std::uint8_t {
  kLoop,     // the song starts over: introFrames, then a period of loopFrames for ever
  kSilence,  // the song falls silent after introFrames
  kNone,     // neither within the window
  kRunaway,  // after introFrames the CPU runs through filler bytes with interrupts disabled
};

// "loop", "silence", "none" or "runaway".
std::string_view EndKindName(EndKind kind);

struct LengthResult {
  EndKind end = EndKind::kNone;
  // Frames before the part that ends the song: before the loop's first period, before the first
  // silent frame, before the frame at which the runaway was seen. 0 when the end is kNone.
  std::uint32_t introFrames = 0;
  // Frames of one period of the loop; 0 unless the end is kLoop. The loop is the sound's: the
  // shortest period with which the frames' sound repeats, and its earliest start.
  std::uint32_t loopFrames = 0;
  // kLoop: the whole machine (memory, CPU, sound chip) repeats, so the sound does for ever; else
  // the sound repeats for two periods or more up to the end of the window, and the machine does
  // not (a counter in memory, say). kSilence: the machine repeats in silence, so the silence
  // lasts for ever, rather than for silenceFrames within the window. false otherwise.
  bool exact = false;
  // When exact: the first frame at which the machine is in a state it was in before, and the
  // frames since then. The sound's loop lies within: machineLoopFrames is a multiple of
  // loopFrames (longer when a counter repeats more slowly than the tune), and introFrames is at
  // most machineIntroFrames. 0 otherwise.
  std::uint32_t machineIntroFrames = 0;
  std::uint32_t machineLoopFrames = 0;
  // What a listener hears (the sound stream of sound_stream.h, coarser than the sound above):
  // the earliest start and the shortest period from which it repeats, kLoop's within the
  // machine's period or at the end of the window as for an audible loop, and for a song that
  // ends in kNone where it repeats at the end of the window (the search's second look).
  // heardLoopFrames is 0 when the heard stream does not loop; heardIntroFrames is then
  // introFrames. At most introFrames and loopFrames when the end is kLoop.
  std::uint32_t heardIntroFrames = 0;
  std::uint32_t heardLoopFrames = 0;
  // The first frame that ran on the CPC's clock (0: none did), so that the frames can be lined
  // up with libgme's rendered sound.
  std::uint32_t cpcFromFrame = 0;
  // The suggested songlength and fadelength: with a heard loop, heardIntroFrames + loops *
  // heardLoopFrames and fadeFrames; else kLoop: introFrames + loops * loopFrames, and
  // fadeFrames; kSilence and kRunaway: introFrames (at least 1) and no fade; kNone: the window and
  // fadeFrames. Clamped to 1..kMaxStoredFrames (the fade to 0..kMaxStoredFrames).
  std::uint16_t suggestedLengthFrames = 0;
  std::uint16_t suggestedFadeFrames = 0;
  bool suggestionClamped = false;  // the suggested length did not fit 16 bits
  // The work done: frames of the song run and their T-states.
  std::uint32_t framesRun = 0;
  std::uint64_t tstatesRun = 0;
};

// Runs the song as libgme starts it, frame by frame, for at most options.windowFrames frames
// (plus, once for each match of two frames' state hashes, a re-run of at most a sixteenth of the
// frames run so far to confirm it), and says how it ends. A silence ends the song only when the
// sound does not come back within the window, or the machine repeats in it: a pause is no end.
// Always returns: the Z80 code may do anything, the work stays bounded by the window and the memory
// by a few megabytes. REQUIRES: options.Valid(). A song without blocks is run as libgme would run
// it if it did not refuse it (init 0 then calls address 0); callers hand over only songs libgme
// loads.
LengthResult FindSongLength(const SongImage& song, const LengthOptions& options);

// Sets the suggested songlength and fadelength of `result` from its other fields, as
// FindSongLength does (after a caller has changed its heard loop).
void SuggestLength(const LengthOptions& options, LengthResult& result);

}  // namespace kestrune::length

#endif  // KESTRUNE_CHECK_LENGTH_SONG_LENGTH_H_
