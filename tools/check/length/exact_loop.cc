/*
 * Detects when the machine's state at a frame boundary repeats an earlier one, from which point
 * the song loops. Observe folds the pages written since the last call into a memory hash, looks
 * the combined hash up among earlier frames and accepts a match only after Confirm has rebuilt the
 * earlier state by replaying from a checkpoint. Frames therefore have to arrive in ascending
 * order, one RunFrame apart. The finder also clears the live machine's written-page flags as it
 * goes, so it relies on being their only consumer.
 */
#include "exact_loop.h"

#include <algorithm>
#include <cstring>

namespace kestrune::length {

namespace {

// The gap to the next checkpoint is a sixteenth of the frame number, but at least 16: after frame
// 100 it is 16, after frame 1600 it is 100. Checkpoints thus thin out as the song runs on.
constexpr std::uint32_t kMinCheckpointGap = 16;
constexpr std::uint32_t kCheckpointGapDivisor = 16;

// The hash of everything but memory, R and the overshoot of a wait in a HALT.
std::uint64_t HashBoundary(const BoundaryState& state) {
  std::uint64_t hash = 0x0B0D;
  for (std::size_t i = 0; i < kRegisterCount; i += 4) {
    std::uint64_t word = 0;
    for (std::size_t j = i; j < std::min(i + 4, kRegisterCount); ++j) {
      // R counts as 0 so that boundaries differing only in R still become candidates; Confirm
      // tells SameFuture whether R was read in between.
      word = word << 16 | (j == kR ? 0 : state.cpu[j]);
    }
    hash = MixInto(hash, word);
  }
  std::uint64_t chipLow = 0;
  std::uint64_t chipHigh = 0;
  for (std::size_t r = 0; r < 8; ++r) chipLow = chipLow << 8 | state.chip.regs[r];
  for (std::size_t r = 8; r < 16; ++r) chipHigh = chipHigh << 8 | state.chip.regs[r];
  const std::uint64_t ports = static_cast<std::uint64_t>(state.chip.selected) |
                              static_cast<std::uint64_t>(state.chip.cpcLatch) << 8 |
                              static_cast<std::uint64_t>(state.chip.beeper) << 16 |
                              static_cast<std::uint64_t>(state.chip.spectrumMode) << 24 |
                              static_cast<std::uint64_t>(state.chip.cpcMode) << 25 |
                              static_cast<std::uint64_t>(state.halted) << 26 |
                              static_cast<std::uint64_t>(state.waited) << 27 |
                              static_cast<std::uint64_t>(state.waited ? 0 : state.overshoot) << 32;
  return MixInto(MixInto(MixInto(hash, chipLow), chipHigh), ports);
}

}  // namespace

ExactLoopFinder::ExactLoopFinder(const SongImage& song, std::uint32_t frameTstates,
                                 PlayerMachine& live, std::uint64_t hashMask)
    : song_(song),
      frameTstates_(frameTstates),
      live_(live),
      hashMask_(hashMask),
      memoryHash_(live.memory()) {
  // The memory hash built above already covers every write made so far.
  live_.writtenPages().fill(0);
  changedSinceCheckpoint_.fill(1);  // the first checkpoint copies every page
}

ExactLoopFinder::~ExactLoopFinder() = default;

std::size_t ExactLoopFinder::memoryBytes() const {
  return table_.memoryBytes() + pagePool_.size() * sizeof(Page) +
         checkpoints_.capacity() * sizeof(Checkpoint) + replayMemory_.capacity() +
         (replay_ ? sizeof(PlayerMachine) + kMemorySize : 0);
}

std::optional<std::uint32_t> ExactLoopFinder::Observe(std::uint32_t frame) {
  PageFlags& written = live_.writtenPages();
  // Has to run before Update, which clears the flags gathered here for the next checkpoint.
  for (std::size_t page = 0; page < kPageCount; ++page)
    changedSinceCheckpoint_[page] |= written[page];
  memoryHash_.Update(live_.memory(), written);
  const BoundaryState state = live_.Boundary();
  // A narrower mask only brings more collisions, which Confirm rejects at the cost of a replay
  // each.
  const std::uint64_t hash = MixInto(memoryHash_.value(), HashBoundary(state)) & hashMask_;

  candidates_.clear();
  table_.Find(hash, candidates_);
  for (const std::uint32_t earlier : candidates_) {
    if (Confirm(earlier, state)) return earlier;
  }
  // Inserted after the search, so that a frame cannot match itself.
  table_.Insert(hash, frame);
  // A stopped machine is never restored; it has nothing left to run.
  if (frame >= nextCheckpoint_ && !state.halted) {
    TakeCheckpoint(frame, state);
    nextCheckpoint_ = frame + std::max(kMinCheckpointGap, frame / kCheckpointGapDivisor);
  }
  return std::nullopt;
}

void ExactLoopFinder::TakeCheckpoint(std::uint32_t frame, const BoundaryState& state) {
  Checkpoint checkpoint;
  checkpoint.frame = frame;
  checkpoint.state = state;
  checkpoint.rReads = live_.rReads();
  // Unchanged pages keep the previous checkpoint's pool indices and share its copies. The first
  // checkpoint fills entries 0 to 255; a second one with three changed pages adds only 256 to 258.
  if (!checkpoints_.empty()) checkpoint.pages = checkpoints_.back().pages;
  const std::uint8_t* memory = live_.memory();
  for (std::size_t page = 0; page < kPageCount; ++page) {
    if (changedSinceCheckpoint_[page] == 0) continue;
    changedSinceCheckpoint_[page] = 0;
    checkpoint.pages[page] = static_cast<std::uint32_t>(pagePool_.size());
    Page& copy = pagePool_.emplace_back();
    std::memcpy(copy.data(), memory + page * kPageSize, kPageSize);
  }
  checkpoints_.push_back(checkpoint);
}

bool ExactLoopFinder::Confirm(std::uint32_t earlier, const BoundaryState& now) {
  // The latest checkpoint at or before `earlier`; the one at frame 0 always is.
  const auto after = std::upper_bound(
      checkpoints_.begin(), checkpoints_.end(), earlier,
      [](std::uint32_t frame, const Checkpoint& checkpoint) { return frame < checkpoint.frame; });
  const Checkpoint& from = *(after - 1);
  if (!replay_) {
    replay_ = std::make_unique<PlayerMachine>(song_, frameTstates_);
    replayMemory_.resize(kMemorySize);
  }
  for (std::size_t page = 0; page < kPageCount; ++page) {
    std::memcpy(replayMemory_.data() + page * kPageSize, pagePool_[from.pages[page]].data(),
                kPageSize);
  }
  replay_->Restore(from.state, replayMemory_.data());
  const std::uint64_t tstatesBefore = replay_->tstates();
  const std::uint64_t readsBefore = replay_->rReads();
  for (std::uint32_t frame = from.frame; frame < earlier; ++frame) replay_->RunFrame();
  replayedFrames_ += earlier - from.frame;
  replayedTstates_ += replay_->tstates() - tstatesBefore;
  // Only the growth of the replay's counter matters: with 40 reads at the checkpoint and 2 during
  // the replay, the live machine had made 42 at `earlier`, and any other count now means R was
  // read since.
  const std::uint64_t readsAtEarlier = from.rReads + (replay_->rReads() - readsBefore);

  return SameFuture(replay_->Boundary(), now, live_.rReads() != readsAtEarlier) &&
         std::memcmp(replay_->memory(), live_.memory(), kMemorySize) == 0;
}

}  // namespace kestrune::length
