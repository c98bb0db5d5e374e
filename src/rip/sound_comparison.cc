/*
 * Steps two sources of sound together, one frame from each, and reports the first frame whose
 * hashes differ. The hash alone decides; the registers serve to explain a difference.
 */
#include "rip/sound_comparison.h"

#include <cstdio>

namespace kestrune::rip {

namespace {

// The bits of each register the chip uses.
constexpr std::uint8_t kUsedBits[14] = {0xFF, 0x0F, 0xFF, 0x0F, 0xFF, 0x0F, 0x1F,
                                        0x3F, 0x1F, 0x1F, 0x1F, 0xFF, 0xFF, 0x0F};

}  // namespace

// Past the end it returns a zero hash and zero registers, so the recording should cover the frames
// compared. The vector is held by reference and must outlive this object.
FrameSoundView RecordedSound::Next() {
  if (next_ >= frames_.size()) return {};
  const GameFrameSound& frame = frames_[next_++];
  return {frame.hash, frame.regs};
}

PlayerSound::PlayerSound(const length::SongImage& song)
    : machine_(song, length::kSpectrumFrameTstates) {
  machine_.RunFrame();  // init's frame
}

FrameSoundView PlayerSound::Next() {
  machine_.RunFrame();
  return {machine_.lastSound().hash, machine_.Boundary().chip.regs};
}

// Both sources are left just after the differing frame, so a new comparison from the start needs
// new sources.
std::optional<SoundDifference> FirstDifference(FrameSoundSource& expected, FrameSoundSource& actual,
                                               std::uint32_t frames) {
  for (std::uint32_t frame = 0; frame < frames; ++frame) {
    const FrameSoundView a = expected.Next();
    const FrameSoundView b = actual.Next();
    if (a.hash == b.hash) continue;
    SoundDifference difference{frame, ""};
    for (std::size_t reg = 0; reg < 14; ++reg) {
      // Unused bits are masked off: #F3 and #03 in register 1 count as equal.
      const unsigned x = a.regs[reg] & kUsedBits[reg];
      const unsigned y = b.regs[reg] & kUsedBits[reg];
      if (x == y) continue;
      char text[96];
      std::snprintf(text, sizeof text, "AY register %zu is #%02X in the game, #%02X in the .ay",
                    reg, x, y);
      difference.why = text;
      return difference;
    }
    difference.why = "the registers agree at the end of the frame, but the writes within it differ";
    return difference;
  }
  return std::nullopt;
}

}  // namespace kestrune::rip
