// What a listener hears of each frame: the part of the sound chip's and the beeper's state that
// reaches the output, and its changes within the frame. Registers that nothing can hear (a
// silent channel's tone period, an envelope no channel uses) leave it as it is, so that two
// frames that sound the same have the same hash even where the machine differs.
// MACHINE.md beside this file says what it holds, exactly.
#ifndef KESTRUNE_MACHINE_SOUND_STREAM_H_
#define KESTRUNE_MACHINE_SOUND_STREAM_H_

#include <array>
#include <cstdint>
#include <vector>

#include "machine/sound_tracker.h"

namespace kestrune::length {

// The heard state at one moment: for each channel its level, its mixer bits and its tone period
// while it sounds; the noise period while a sounding channel takes noise; the envelope's shape
// and period while a channel follows it. A part that is not heard holds kNotHeard.
inline constexpr std::uint32_t kNotHeard = 0xFFFFFFFF;
enum HeardPart : std::size_t {
  kFirstLevel = 0,  // 0 to 15, or 0x10 for the envelope; 3 channels
  kFirstMixer = 3,  // bit 0 tone on, bit 1 noise on; 3 channels
  kFirstTone = 6,   // 12 bits; 3 channels
  kNoise = 9,       // 5 bits
  kShape = 10,      // 4 bits
  kEnvelopePeriod = 11,
  kHeardParts = 12,
};
using HeardState = std::array<std::uint32_t, kHeardParts>;

// The heard state that registers `regs` give.
HeardState HeardStateOf(const AyRegisters& regs);

// Changes within a frame are placed in slots of this many T-states (2.3 ms at libgme's clock): a
// player's writes move by a few hundred T-states from frame to frame with the path its code
// takes, which no one hears.
inline constexpr std::uint32_t kSlotTstates = 8192;
// The time since an envelope's restart, while it may still move, rounded to this many T-states.
inline constexpr std::uint32_t kEnvelopeAgeQuantum = 1024;
// A value that a part holds for less than this many T-states is not heard (0.29 ms, a dozen
// samples at 44.1 kHz): a tone period written as its two bytes passes through a period made of
// the new low byte and the old high one, and a channel turned up sounds its old tone period
// until the player's next writes set the new one.
inline constexpr std::uint32_t kTransientTstates = 1024;

// One frame of what is heard: the hash of the sound chip's part, and the beeper's edges.
struct HeardFrame {
  std::uint64_t chip = 0;
  std::uint32_t beeperEdges = 0;
  bool operator==(const HeardFrame&) const = default;
};

// Both parts in one hash, for an exact comparison.
std::uint64_t HeardHash(const HeardFrame& frame);

// Compares two heard streams frame by frame, from frames that are known to sound alike: they go
// on sounding alike while the chip's parts are equal and the beeper's edges keep together. A
// beeper routine's edges move across frame boundaries with where the interrupt falls, and a
// burst of a few hundred edges ends an edge or two sooner or later: the difference of the counts
// is summed with a decay of 1/8 a frame, and may reach 4 edges and a 32nd of the recent counts.
class HeardMatch {
 public:
  bool Next(const HeardFrame& a, const HeardFrame& b);

 private:
  double drift_ = 0;
  double scale_ = 0;
};

class SoundStream {
 public:
  // Starts the first frame at `now` (T-states) with the chip just reset: the envelope restarted.
  void Reset(const AyRegisters& regs, std::uint64_t now);
  // Register `reg` (0 to 15) has just been written at `now`; `regs` holds the new value.
  void Written(const AyRegisters& regs, int reg, std::uint64_t now);
  // The beeper bit changed. A beeper tune's edges move by a few hundred T-states from one
  // period to the next with where the interrupt fell in its loop; its pitch is how many edges
  // a frame holds, and that is what is kept. Its level between edges is a constant the output's
  // filter takes away.
  void BeeperEdge();
  // Ends the frame at `now`, starts the next one there, and returns the ended frame: the hash of
  // the heard state at its start (with the envelope's age while it may still move), of the
  // changes of each slot (each part's values in order, those held for kTransientTstates or more
  // and the last, the parts in their order), of every envelope restart heard; and the number of
  // beeper edges.
  HeardFrame EndFrame(std::uint64_t now);

 private:
  // A change within the slot: parts 0 to kHeardParts - 1, then kRestartPart and kAgePart.
  struct Change {
    std::uint32_t part = 0;
    std::uint64_t value = 0;
    std::uint64_t time = 0;
  };
  static constexpr std::uint32_t kRestartPart = kHeardParts;
  static constexpr std::uint32_t kAgePart = kHeardParts + 1;
  void StartFrame(std::uint64_t now);
  void Mix(std::uint64_t value);
  // Notes a change at `now`: a change of the same part less than kTransientTstates before in the
  // same slot is replaced. A change in a later slot first puts the slot's changes into the hash.
  void Note(std::uint32_t part, std::uint64_t value, std::uint64_t now);
  void FlushSlot();
  std::uint64_t Slot(std::uint64_t now) const;
  // What the envelope's age adds: nothing for a shape that repeats (its phase is heard no more
  // than a tone's), else the time since the restart while it may still move.
  std::uint64_t EnvelopeAge(std::uint64_t now) const;

  HeardState state_{};
  std::uint64_t stateHash_ = 0;  // of state_, while !stateChanged_
  bool stateChanged_ = true;
  std::uint64_t hash_ = 0;
  std::uint64_t frameStart_ = 0;
  std::uint32_t beeperEdges_ = 0;
  std::uint64_t restartTime_ = 0;
  std::vector<Change> slotChanges_;
  std::uint64_t slot_ = 0;  // the slot of slotChanges_
};

}  // namespace kestrune::length

#endif  // KESTRUNE_MACHINE_SOUND_STREAM_H_
