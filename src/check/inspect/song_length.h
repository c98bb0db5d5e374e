// How long a song plays, as the length search (src/check/length/) finds it by running the song's
// Z80 code: the one result that the search returns, a child process sends back
// (check/jobs/length_messages.h), the file report holds and the text and JSON reports, kestrune-fix
// and kestrune-rip write. Here, below all of them: every part of kestrune-check and both programs
// may include the inspection's layer, and none needs the emulator to carry or print a result.
#ifndef KESTRUNE_CHECK_INSPECT_SONG_LENGTH_H_
#define KESTRUNE_CHECK_INSPECT_SONG_LENGTH_H_

#include <cstdint>
#include <string_view>

namespace kestrune::check {

enum class SongEnd : std::uint8_t {
  kLoop,     // the song starts over: introFrames, then a period of loopFrames for ever
  kSilence,  // the song falls silent after introFrames
  kNone,     // neither within the window
  kRunaway,  // after introFrames the CPU runs through filler bytes with interrupts disabled
};

// "loop", "silence", "none" or "runaway".
constexpr std::string_view SongEndName(SongEnd end) {
  switch (end) {
    case SongEnd::kLoop:
      return "loop";
    case SongEnd::kSilence:
      return "silence";
    case SongEnd::kRunaway:
      return "runaway";
    case SongEnd::kNone:
      break;
  }
  return "none";
}

struct SongLength {
  SongEnd end = SongEnd::kNone;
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
  // The suggested songlength and fadelength: with a heard loop, heardIntroFrames + loops *
  // heardLoopFrames and fadeFrames; else kLoop: introFrames + loops * loopFrames, and
  // fadeFrames; kSilence and kRunaway: introFrames (at least 1) and no fade; kNone: the window
  // and fadeFrames. Clamped to 1..kMaxStoredFrames (the fade to 0..kMaxStoredFrames).
  std::uint16_t suggestedLengthFrames = 0;
  std::uint16_t suggestedFadeFrames = 0;
  // When exact: the first frame at which the machine is in a state it was in before, and the
  // frames since then. The sound's loop lies within: machineLoopFrames is a multiple of
  // loopFrames (longer when a counter repeats more slowly than the tune), and introFrames is at
  // most machineIntroFrames. 0 otherwise.
  std::uint32_t machineIntroFrames = 0;
  std::uint32_t machineLoopFrames = 0;
  bool suggestionClamped = false;  // the suggested length did not fit the format's 16 bits
  std::uint32_t windowFrames = 0;  // the search's window: where a song that ends in none stops
  // What a listener hears (the sound stream of machine/sound_stream.h, coarser than the sound
  // above): the earliest start and the shortest period from which it repeats, kLoop's within the
  // machine's period or at the end of the window as for an audible loop, and for a song that
  // ends in kNone where it repeats at the end of the window (the search's second look).
  // heardLoopFrames is 0 when the heard stream does not loop; heardIntroFrames is then
  // introFrames. At most introFrames and loopFrames when the end is kLoop.
  std::uint32_t heardIntroFrames = 0;
  std::uint32_t heardLoopFrames = 0;
  // The first frame that ran on the CPC's clock (0: none did), so that the frames can be lined
  // up with libgme's rendered sound.
  std::uint32_t cpcFromFrame = 0;
  // The work done: frames of the song run and their T-states.
  std::uint32_t framesRun = 0;
  std::uint64_t tstatesRun = 0;

  // The heard loop differs from the sound's (or is the only one): the suggestion counts it.
  bool HeardDiffers() const {
    return heardLoopFrames != 0 &&
           (heardLoopFrames != loopFrames || heardIntroFrames != introFrames);
  }
  bool operator==(const SongLength&) const = default;
};

}  // namespace kestrune::check

#endif  // KESTRUNE_CHECK_INSPECT_SONG_LENGTH_H_
