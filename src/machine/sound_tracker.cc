#include "machine/sound_tracker.h"

#include <algorithm>

#include "machine/state_hash.h"

namespace kestrune::length {

namespace {

constexpr int kSoundRegisters = 14;  // 14 and 15 are the chip's I/O ports
constexpr int kMixer = 7;
constexpr int kFirstAmplitude = 8;
constexpr int kEnvelopeFine = 11;
constexpr int kEnvelopeCoarse = 12;
constexpr int kEnvelopeShape = 13;
constexpr std::uint8_t kEnvelopeMode = 0x10;  // amplitude bit: follow the envelope

// The bits of each register that the chip uses.
constexpr std::array<std::uint8_t, kSoundRegisters> kUsedBits = {
    0xFF, 0x0F, 0xFF, 0x0F, 0xFF, 0x0F, 0x1F, 0x3F, 0x1F, 0x1F, 0x1F, 0xFF, 0xFF, 0x0F};

// A channel's output level: 0 to 15 for a fixed amplitude, kHeldHigh for an envelope that has
// come to rest at its top, kMoving for an envelope on its way (or one that repeats).
constexpr int kHeldHigh = 31;
constexpr int kMoving = 32;

// One ramp of the envelope lasts 256 periods of the chip's clock per unit of the envelope period,
// 512 T-states in libgme's clocking (the chip at half the CPU clock, on the Spectrum and the CPC
// alike). Twice that, so that no reading of the chip's timing calls a ramp settled too early.
constexpr std::uint64_t kSettleTstatesPerUnit = 2 * 512;

std::uint64_t SettleTime(const AyRegisters& regs, std::uint64_t now) {
  const std::uint64_t period =
      static_cast<std::uint64_t>(regs[kEnvelopeCoarse]) << 8 | regs[kEnvelopeFine];
  return now + std::max<std::uint64_t>(period, 1) * kSettleTstatesPerUnit;
}

bool ToneAndNoiseOff(const AyRegisters& regs, int channel) {
  const int bits = (1 << channel) | (8 << channel);
  return (regs[kMixer] & bits) == bits;
}

}  // namespace

AyRegisters PowerOnRegisters() {
  AyRegisters regs{};
  regs[kMixer] = 0xFF;
  return regs;
}

void SoundTracker::Reset(const AyRegisters& regs, std::uint64_t now) {
  envelopeSettles_ = SettleTime(regs, now);
  StartFrame(regs, now);
}

int SoundTracker::LevelCode(const AyRegisters& regs, int channel, std::uint64_t now) const {
  const std::uint8_t amplitude = regs[static_cast<std::size_t>(kFirstAmplitude + channel)];
  if ((amplitude & kEnvelopeMode) == 0) return amplitude & 0x0F;
  if (now < envelopeSettles_) return kMoving;
  switch (regs[kEnvelopeShape] & 0x0F) {
    case 8:
    case 10:
    case 12:
    case 14:
      return kMoving;  // saw and triangle shapes repeat for ever
    case 11:
    case 13:
      return kHeldHigh;
    default:
      return 0;  // every other shape ends at 0 and stays there
  }
}

void SoundTracker::StartFrame(const AyRegisters& regs, std::uint64_t now) {
  hash_ = 0x5EED;
  beeperEdges_ = 0;
  for (int c = 0; c < 3; ++c) {
    const auto i = static_cast<std::size_t>(c);
    startLevel_[i] = LevelCode(regs, c, now);
    stayedZero_[i] = startLevel_[i] == 0;
    stayedConstant_[i] = startLevel_[i] != kMoving && ToneAndNoiseOff(regs, c);
  }
  UpdateMaybeSilent();
}

void SoundTracker::UpdateMaybeSilent() {
  maybeSilent_ = beeperEdges_ == 0;
  for (std::size_t c = 0; c < 3; ++c) {
    maybeSilent_ = maybeSilent_ && (stayedZero_[c] || stayedConstant_[c]);
  }
}

void SoundTracker::Check(const AyRegisters& regs, std::uint64_t now) {
  if (!maybeSilent_) return;  // a sounding frame stays one
  for (int c = 0; c < 3; ++c) {
    const auto i = static_cast<std::size_t>(c);
    const int level = LevelCode(regs, c, now);
    stayedZero_[i] = stayedZero_[i] && level == 0;
    stayedConstant_[i] = stayedConstant_[i] && level == startLevel_[i] && ToneAndNoiseOff(regs, c);
  }
  UpdateMaybeSilent();
}

void SoundTracker::Written(const AyRegisters& regs, int reg, std::uint64_t now) {
  if (reg >= kSoundRegisters) return;
  const auto r = static_cast<std::size_t>(reg);
  hash_ = MixInto(hash_, static_cast<std::uint64_t>(reg) << 8 | (regs[r] & kUsedBits[r]));
  if (reg == kEnvelopeShape) {
    envelopeSettles_ = SettleTime(regs, now);  // any write restarts the envelope
  } else if ((reg == kEnvelopeFine || reg == kEnvelopeCoarse) && now < envelopeSettles_) {
    envelopeSettles_ = std::max(envelopeSettles_, SettleTime(regs, now));
  }
  Check(regs, now);
}

void SoundTracker::BeeperEdge(std::uint32_t offset) {
  hash_ = MixInto(hash_, 0x10000ull | offset);
  ++beeperEdges_;
  maybeSilent_ = false;
}

FrameSound SoundTracker::EndFrame(const AyRegisters& regs, std::uint64_t now) {
  Check(regs, now);
  FrameSound sound;
  std::uint64_t packed = 0;
  for (std::size_t r = 0; r < 8; ++r) packed = packed << 8 | (regs[r] & kUsedBits[r]);
  std::uint64_t rest = 0;
  for (std::size_t r = 8; r < kSoundRegisters; ++r) rest = rest << 8 | (regs[r] & kUsedBits[r]);
  sound.hash = MixInto(MixInto(MixInto(hash_, packed), rest), beeperEdges_);
  sound.silent = maybeSilent_;
  StartFrame(regs, now);
  return sound;
}

}  // namespace kestrune::length
