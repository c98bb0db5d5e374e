#include "machine/sound_stream.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "machine/state_hash.h"

namespace kestrune::length {

namespace {

constexpr int kMixer = 7;
constexpr int kFirstAmplitude = 8;
constexpr int kEnvelopeFine = 11;
constexpr int kEnvelopeCoarse = 12;
constexpr int kEnvelopeShape = 13;
constexpr std::uint8_t kEnvelopeMode = 0x10;

// Event tags, so that no change can read as another.
constexpr std::uint64_t kChangeTag = 1ull << 60;
constexpr std::uint64_t kRestartTag = 2ull << 60;
constexpr std::uint64_t kEdgeTag = 3ull << 60;
constexpr std::uint64_t kAgeTag = 5ull << 60;
// An envelope at rest: its age is heard no more.
constexpr std::uint64_t kSettled = 0xFFFFFFFF;
// As the silence search's tracker: two ramps of 512 T-states per unit of the period.
constexpr std::uint64_t kSettleTstatesPerUnit = 2 * 512;
// A slot of writes to every register, a few times over.
constexpr std::size_t kSlotChangesReserved = 32;

std::uint32_t EnvelopePeriod(const AyRegisters& regs) {
  return static_cast<std::uint32_t>(regs[kEnvelopeCoarse]) << 8 | regs[kEnvelopeFine];
}

bool ShapeRepeats(std::uint32_t shape) {
  return shape == 8 || shape == 10 || shape == 12 || shape == 14;
}

}  // namespace

HeardState HeardStateOf(const AyRegisters& regs) {
  HeardState heard;
  heard.fill(kNotHeard);
  bool noiseHeard = false;
  bool envelopeHeard = false;
  for (std::size_t c = 0; c < 3; ++c) {
    const std::uint8_t amplitude = regs[kFirstAmplitude + c];
    const bool envelope = (amplitude & kEnvelopeMode) != 0;
    const std::uint32_t level = envelope ? kEnvelopeMode : amplitude & 0x0F;
    heard[kFirstLevel + c] = level;
    envelopeHeard = envelopeHeard || envelope;
    if (level == 0) continue;  // libgme turns tone and noise off for a channel at volume 0
    const bool tone = (regs[kMixer] & (1u << c)) == 0;
    const bool noise = (regs[kMixer] & (8u << c)) == 0;
    heard[kFirstMixer + c] = (tone ? 1u : 0u) | (noise ? 2u : 0u);
    if (tone)
      heard[kFirstTone + c] = static_cast<std::uint32_t>(regs[2 * c + 1] & 0x0F) << 8 | regs[2 * c];
    noiseHeard = noiseHeard || noise;
  }
  if (noiseHeard) heard[kNoise] = regs[6] & 0x1F;
  if (envelopeHeard) {
    heard[kShape] = regs[kEnvelopeShape] & 0x0F;
    heard[kEnvelopePeriod] = EnvelopePeriod(regs);
  }
  return heard;
}

void SoundStream::Reset(const AyRegisters& regs, std::uint64_t now) {
  state_ = HeardStateOf(regs);
  stateChanged_ = true;
  restartTime_ = now;
  StartFrame(now);
}

void SoundStream::Mix(std::uint64_t value) { hash_ = MixInto(hash_, value); }

std::uint64_t SoundStream::Slot(std::uint64_t now) const {
  return (now - frameStart_) / kSlotTstates;
}

std::uint64_t SoundStream::EnvelopeAge(std::uint64_t now) const {
  if (state_[kShape] == kNotHeard || ShapeRepeats(state_[kShape])) return kSettled;
  const std::uint64_t settles =
      std::max<std::uint64_t>(state_[kEnvelopePeriod], 1) * kSettleTstatesPerUnit;
  const std::uint64_t age = now - restartTime_;
  return age >= settles ? kSettled : age / kEnvelopeAgeQuantum;
}

void SoundStream::StartFrame(std::uint64_t now) {
  frameStart_ = now;
  slot_ = 0;
  beeperEdges_ = 0;
  if (stateChanged_) {
    // Most frames start as the one before did: the state's hash is kept until it changes.
    stateHash_ = 0x4EA2D;
    for (const std::uint32_t part : state_) stateHash_ = MixInto(stateHash_, part);
    stateChanged_ = false;
  }
  hash_ = stateHash_;
  Mix(kAgeTag | EnvelopeAge(now));
}

void SoundStream::Note(std::uint32_t part, std::uint64_t value, std::uint64_t now) {
  const std::uint64_t slot = Slot(now);
  if (slot != slot_) {
    FlushSlot();
    slot_ = slot;
  }
  for (auto change = slotChanges_.rbegin(); change != slotChanges_.rend(); ++change) {
    if (change->part != part) continue;
    if (now - change->time < kTransientTstates) {
      // The earlier value lasted too short a time to be heard.
      change->value = value;
      change->time = now;
      return;
    }
    break;
  }
  // Room for a busy slot at once, rather than growing from one change.
  if (slotChanges_.capacity() == 0) slotChanges_.reserve(kSlotChangesReserved);
  slotChanges_.push_back(Change{part, value, now});
}

void SoundStream::FlushSlot() {
  if (slotChanges_.empty()) return;
  // Each part's changes in order, the parts in their order: within a slot the order of changes
  // to different parts is not heard.
  // An insertion sort, stable: a slot holds a few changes, and std::stable_sort would allocate.
  for (std::size_t i = 1; i < slotChanges_.size(); ++i) {
    for (std::size_t j = i; j > 0 && slotChanges_[j - 1].part > slotChanges_[j].part; --j) {
      std::swap(slotChanges_[j - 1], slotChanges_[j]);
    }
  }
  const std::uint64_t slot = slot_ << 40;
  for (const Change& change : slotChanges_) {
    const std::uint64_t tag = change.part == kRestartPart ? kRestartTag
                              : change.part == kAgePart   ? kAgeTag
                                                          : kChangeTag;
    Mix(tag | slot | static_cast<std::uint64_t>(change.part) << 32 | change.value);
  }
  slotChanges_.clear();
}

void SoundStream::Written(const AyRegisters& regs, int reg, std::uint64_t now) {
  const HeardState heard = HeardStateOf(regs);
  const bool cameIntoUse = state_[kShape] == kNotHeard && heard[kShape] != kNotHeard;
  for (std::uint32_t part = 0; part < kHeardParts; ++part) {
    if (heard[part] == state_[part]) continue;
    Note(part, heard[part], now);
    stateChanged_ = true;
  }
  state_ = heard;
  if (reg == kEnvelopeShape) {
    restartTime_ = now;  // any write restarts the envelope, heard or not
    if (heard[kShape] != kNotHeard) Note(kRestartPart, 0, now);
  } else if (cameIntoUse) {
    Note(kAgePart, EnvelopeAge(now) & 0xFFFFFFFF, now);
  }
}

void SoundStream::BeeperEdge() { ++beeperEdges_; }

HeardFrame SoundStream::EndFrame(std::uint64_t now) {
  FlushSlot();
  const HeardFrame ended{hash_, beeperEdges_};
  StartFrame(now);
  return ended;
}

bool HeardMatch::Next(const HeardFrame& a, const HeardFrame& b) {
  if (a.chip != b.chip) return false;
  constexpr double kKept = 0.875;
  drift_ = drift_ * kKept + static_cast<double>(a.beeperEdges) - b.beeperEdges;
  scale_ = std::max(
      {scale_ * kKept, static_cast<double>(a.beeperEdges), static_cast<double>(b.beeperEdges)});
  return std::fabs(drift_) <= 4 + scale_ / 32;
}

std::uint64_t HeardHash(const HeardFrame& frame) {
  return MixInto(frame.chip, kEdgeTag | frame.beeperEdges);
}

}  // namespace kestrune::length
