// What each frame of a song sounds like, as far as the loop and silence searches need it: a hash
// of what the program told the sound chip and the beeper during the frame, and whether nothing
// that reaches the output changed.
#ifndef KESTRUNE_MACHINE_SOUND_TRACKER_H_
#define KESTRUNE_MACHINE_SOUND_TRACKER_H_

#include <array>
#include <cstdint>

namespace kestrune::length {

// The AY chip's sixteen registers as the program wrote them (libgme keeps them unmasked).
using AyRegisters = std::array<std::uint8_t, 16>;

// The registers after libgme's reset of the chip: all 0 but the mixer, 0xFF (everything off).
AyRegisters PowerOnRegisters();

struct FrameSound {
  // Of every write to registers 0 to 13 in order (register and value, masked to the bits the chip
  // uses), the envelope restarts among them, the beeper's edges (their T-states into the frame)
  // and registers 0 to 13 at the end of the frame.
  std::uint64_t hash = 0;
  // Every channel stayed at amplitude 0, or had tone and noise off and an amplitude that did not
  // change, from the start of the frame to its end; and the beeper did not move.
  bool silent = false;
};

class SoundTracker {
 public:
  // Starts the first frame at `now` (T-states) with the chip just reset, as libgme leaves it:
  // the envelope restarted.
  void Reset(const AyRegisters& regs, std::uint64_t now);
  // Register `reg` (0 to 15) has just been written at `now`; `regs` holds the new value.
  void Written(const AyRegisters& regs, int reg, std::uint64_t now);
  // The beeper bit changed, `offset` T-states after the frame began.
  void BeeperEdge(std::uint32_t offset);
  // Ends the frame at `now` and starts the next one there.
  FrameSound EndFrame(const AyRegisters& regs, std::uint64_t now);

 private:
  void StartFrame(const AyRegisters& regs, std::uint64_t now);
  // Notes the level of each channel at `now`: a frame is silent only if every such point agrees.
  void Check(const AyRegisters& regs, std::uint64_t now);
  int LevelCode(const AyRegisters& regs, int channel, std::uint64_t now) const;
  void UpdateMaybeSilent();

  std::uint64_t hash_ = 0;
  std::uint32_t beeperEdges_ = 0;
  // Until this time the envelope may still move, even in a shape that holds at its end.
  std::uint64_t envelopeSettles_ = 0;
  std::array<int, 3> startLevel_{};
  std::array<bool, 3> stayedZero_{};
  std::array<bool, 3> stayedConstant_{};
  bool maybeSilent_ = false;  // no channel and no beeper edge has sounded in the frame so far
};

}  // namespace kestrune::length

#endif  // KESTRUNE_MACHINE_SOUND_TRACKER_H_
