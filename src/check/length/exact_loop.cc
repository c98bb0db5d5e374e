#include "check/length/exact_loop.h"

#include <algorithm>
#include <cstring>

namespace kestrune::length {

namespace {

constexpr std::uint32_t kMinCheckpointGap = 16;
constexpr std::uint32_t kCheckpointGapDivisor = 16;
// Confirmations stop once they have re-run as many frames as the search has run (or this many,
// early on). A collision of 64-bit hashes is next to impossible, but a re-run that parted from
// the original (through state of libz80ex that a restore cannot set) would fail every match from
// then on, each at the cost of a re-run: so the re-runs cost at most the search's own work again.
constexpr std::uint32_t kMinReplayBudget = 1024;

// The hash of everything but memory, R and the overshoot of a wait in a HALT (of a state from
// BoundaryWithoutRegisters, everything but memory and the registers).
std::uint64_t HashBoundary(const BoundaryState& state) {
  const CpuRegisters& r = state.cpu;
  const auto word = [&](std::size_t first) {
    return static_cast<std::uint64_t>(r[first]) | static_cast<std::uint64_t>(r[first + 1]) << 16 |
           static_cast<std::uint64_t>(r[first + 2]) << 32 |
           static_cast<std::uint64_t>(r[first + 3]) << 48;
  };
  // I, R7, IM, IFF1 and IFF2 are single bytes.
  const std::uint64_t control =
      static_cast<std::uint64_t>(r[12]) | static_cast<std::uint64_t>(r[14]) << 8 |
      static_cast<std::uint64_t>(r[15]) << 16 | static_cast<std::uint64_t>(r[16]) << 24 |
      static_cast<std::uint64_t>(r[17]) << 32;
  std::uint64_t chipLow = 0;
  std::uint64_t chipHigh = 0;
  std::memcpy(&chipLow, state.chip.regs.data(), 8);
  std::memcpy(&chipHigh, state.chip.regs.data() + 8, 8);
  const std::uint64_t ports = static_cast<std::uint64_t>(state.chip.selected) |
                              static_cast<std::uint64_t>(state.chip.cpcLatch) << 8 |
                              static_cast<std::uint64_t>(state.chip.beeper) << 16 |
                              static_cast<std::uint64_t>(state.chip.spectrumMode) << 24 |
                              static_cast<std::uint64_t>(state.chip.cpcMode) << 25 |
                              static_cast<std::uint64_t>(state.halted) << 26 |
                              static_cast<std::uint64_t>(state.waited) << 27 |
                              static_cast<std::uint64_t>(state.waited ? 0 : state.overshoot) << 32;
  std::uint64_t hash = MixInto(MixInto(MixInto(0x0B0D, word(0)), word(4)), word(8));
  hash = MixInto(MixInto(hash, control), chipLow);
  return MixInto(MixInto(hash, chipHigh), ports);
}

}  // namespace

ExactLoopFinder::ExactLoopFinder(const SongImage& song, std::uint32_t frameTstates,
                                 PlayerMachine& live, std::uint64_t hashMask)
    : song_(song),
      frameTstates_(frameTstates),
      live_(live),
      hashMask_(hashMask),
      setUp_(song),
      memoryHash_(setUp_) {
  changedList_.reserve(kPageCount);  // each page at most once: it never grows
  live_.ClearWrittenPages();
}

ExactLoopFinder::~ExactLoopFinder() = default;

std::size_t ExactLoopFinder::memoryBytes() const {
  return table_.memoryBytes() + setUp_.memoryBytes() + pagePool_.size() * sizeof(Page) +
         changedPages_.capacity() * sizeof(ChangedPage) +
         checkpoints_.capacity() * sizeof(Checkpoint) +
         (replay_ ? sizeof(PlayerMachine) + kMemorySize : 0);
}

std::uint64_t ExactLoopFinder::Hash(const BoundaryState& state) const {
  return MixInto(memoryHash_.value(), HashBoundary(state)) & hashMask_;
}

std::optional<std::uint32_t> ExactLoopFinder::Observe(std::uint32_t frame) {
  const std::span<const std::uint16_t> written = live_.writtenPages();
  for (const std::uint16_t page : written) {
    if (changedSinceCheckpoint_[page] != 0) continue;
    changedSinceCheckpoint_[page] = 1;
    changedList_.push_back(page);
  }
  memoryHash_.Update(live_.memory(), written);
  live_.ClearWrittenPages();
  // The registers are read only where they are needed: for the hash once they are in it, for a
  // confirmation, for a checkpoint.
  std::optional<BoundaryState> state;
  const auto full = [&]() -> const BoundaryState& {
    if (!state) state = live_.Boundary();
    return *state;
  };
  const BoundaryState partial = hashRegisters_ ? full() : live_.BoundaryWithoutRegisters();

  candidates_.clear();
  table_.FindAndInsert(Hash(partial), frame, candidates_);
  for (std::size_t i = 0; i < candidates_.size(); ++i) {
    if (replayedFrames_ >= std::max(kMinReplayBudget, frame)) break;
    const Comparison comparison = Confirm(candidates_[i], full());
    if (comparison == Comparison::kSame) return candidates_[i];
    if (comparison == Comparison::kRegistersDiffer && !hashRegisters_) {
      // The new table holds this frame too; its candidates are looked at from the start.
      HashRegistersFromNowOn(frame);
      candidates_.clear();
      table_.FindAndInsert(Hash(full()), frame, candidates_);
      i = static_cast<std::size_t>(-1);
    }
  }
  // A stopped machine is never restored; it has nothing left to run.
  if (frame >= nextCheckpoint_ && !partial.halted) {
    TakeCheckpoint(frame, full());
    nextCheckpoint_ = frame + std::max(kMinCheckpointGap, frame / kCheckpointGapDivisor);
  }
  return std::nullopt;
}

void ExactLoopFinder::HashRegistersFromNowOn(std::uint32_t frame) {
  hashRegisters_ = true;
  table_ = FrameTable();
  // A fresh machine runs as the live one ran: no restore, so no state of libz80ex left behind.
  PlayerMachine machine(song_, frameTstates_);
  MemoryHash memory(setUp_);
  std::vector<std::uint32_t> ignored;
  for (std::uint32_t earlier = 0; earlier < frame; ++earlier) {
    if (earlier > 0) machine.RunFrame();
    memory.Update(machine.memory(), machine.writtenPages());
    machine.ClearWrittenPages();
    const std::uint64_t hash =
        MixInto(memory.value(), HashBoundary(machine.Boundary())) & hashMask_;
    table_.FindAndInsert(hash, earlier, ignored);
    ignored.clear();
  }
  rehashedFrames_ += frame;
}

void ExactLoopFinder::TakeCheckpoint(std::uint32_t frame, const BoundaryState& state) {
  checkpoints_.push_back(Checkpoint{frame, state, live_.rReads(), changedPages_.size()});
  const std::uint8_t* memory = live_.memory();
  for (const std::uint16_t page : changedList_) {
    changedSinceCheckpoint_[page] = 0;
    changedPages_.push_back(ChangedPage{page, static_cast<std::uint32_t>(pagePool_.size())});
    std::memcpy(pagePool_.emplace_back().data(), memory + page * kPageSize, kPageSize);
  }
  changedList_.clear();
}

ExactLoopFinder::Comparison ExactLoopFinder::Confirm(std::uint32_t earlier,
                                                     const BoundaryState& now) {
  // The latest checkpoint at or before `earlier`; the one at frame 0 always is.
  const auto after = std::upper_bound(
      checkpoints_.begin(), checkpoints_.end(), earlier,
      [](std::uint32_t frame, const Checkpoint& checkpoint) { return frame < checkpoint.frame; });
  const Checkpoint& from = *(after - 1);
  const std::size_t pagesEnd =
      after == checkpoints_.end() ? changedPages_.size() : after->firstPage;
  if (!replay_) replay_ = std::make_unique<PlayerMachine>(song_, frameTstates_);
  replay_->RestoreOverSetUp(from.state, setUp_);
  // Each page as the latest checkpoint up to `from` holds it: the copies walked from the last,
  // each page put in once.
  PageFlags restored{};
  for (std::size_t i = pagesEnd; i-- > 0;) {
    const ChangedPage& changed = changedPages_[i];
    if (restored[changed.page] != 0) continue;
    restored[changed.page] = 1;
    replay_->RestorePage(changed.page, pagePool_[changed.copy].data());
  }
  const std::uint64_t readsBefore = replay_->rReads();
  for (std::uint32_t frame = from.frame; frame < earlier; ++frame) {
    replay_->RunFrame();
    replay_->ClearWrittenPages();
  }
  replayedFrames_ += earlier - from.frame;
  const std::uint64_t readsAtEarlier = from.rReads + (replay_->rReads() - readsBefore);
  // Both machines began as set up: only the pages either of them wrote can differ.
  const PageFlags& liveWrote = live_.everWritten();
  const PageFlags& replayWrote = replay_->everWritten();
  for (std::size_t page = 0; page < kPageCount; ++page) {
    if ((liveWrote[page] | replayWrote[page]) == 0) continue;
    if (std::memcmp(replay_->memory() + page * kPageSize, live_.memory() + page * kPageSize,
                    kPageSize) != 0) {
      return Comparison::kDiffer;
    }
  }
  return SameFuture(replay_->Boundary(), now, live_.rReads() != readsAtEarlier)
             ? Comparison::kSame
             : Comparison::kRegistersDiffer;
}

}  // namespace kestrune::length
