// The exact loop: the first frame boundary at which the whole machine is in a state it was in at
// an earlier boundary. The machine is deterministic and reads no input, so from there on it
// repeats for ever.
//
// Each boundary's state is hashed (memory page by page, only the pages written since the last
// boundary rehashed); a table maps hashes to frames. Reading the CPU's registers out of libz80ex
// costs as much as the rest of the hash, and they seldom decide anything that memory and the
// sound chip do not: at first they are left out of the hash, and the confirmation compares them.
// The first time two frames prove alike in all but the registers, the registers go into the hash
// from then on, and the frames so far are run again from the start to hash theirs, once: the
// search then finds the same frames as if it had hashed them from the start.
//
// A hash that matches is confirmed by the states themselves, which are not kept for every frame:
// checkpoints hold the state at a few frames (at least 16 frames apart, and a sixteenth of the
// frames so far, so that a confirmation re-runs at most that many; each keeps only the pages
// written since the one before), and a second machine re-runs from the checkpoint before the
// earlier frame up to it. Once the re-runs have run as many frames as the search itself (or 1,024,
// early on), no more matches are tried, so they stay bounded whatever happens.
//
// R counts instructions, so it would keep most songs from ever repeating exactly, yet nothing
// but LD A,R can see it. Two states that differ only in R count as equal when the program did
// not run LD A,R between them: then it runs the same instructions from the later one as it did
// from the earlier, and never runs LD A,R.
#ifndef KESTRUNE_CHECK_LENGTH_EXACT_LOOP_H_
#define KESTRUNE_CHECK_LENGTH_EXACT_LOOP_H_

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "machine/player_machine.h"
#include "machine/set_up.h"
#include "machine/state_hash.h"

namespace kestrune::length {

class ExactLoopFinder {
 public:
  // For the song that `live` runs, set up as PlayerMachine(song, frameTstates) and not yet run.
  // `hashMask` keeps only some bits of each hash; tests narrow it to make hashes of different
  // states collide.
  ExactLoopFinder(const SongImage& song, std::uint32_t frameTstates, PlayerMachine& live,
                  std::uint64_t hashMask = ~0ull);
  ~ExactLoopFinder();

  // Called at every boundary in turn, `frame` 0 for the machine as set up, then after each
  // RunFrame. Returns the earlier frame whose state this one's equals, if there is one. Clears
  // the live machine's written-page flags.
  std::optional<std::uint32_t> Observe(std::uint32_t frame);

  // Frames the confirmations re-ran, and the frames run again to hash their registers (0 until
  // two frames proved alike in all but them).
  std::uint32_t replayedFrames() const { return replayedFrames_; }
  std::uint32_t rehashedFrames() const { return rehashedFrames_; }
  bool hashesRegisters() const { return hashRegisters_; }
  // What the hashes, the table and the checkpoints hold.
  std::size_t memoryBytes() const;
  std::size_t checkpointCount() const { return checkpoints_.size(); }

 private:
  using Page = std::array<std::uint8_t, kPageSize>;
  // A checkpoint keeps the pages written since the checkpoint before it; the memory at a
  // checkpoint is the memory as set up with the pages of every checkpoint up to it laid over it.
  struct Checkpoint {
    std::uint32_t frame = 0;
    BoundaryState state;
    std::uint64_t rReads = 0;
    std::size_t firstPage = 0;  // its pages are changedPages_[firstPage] up to the next's
  };
  struct ChangedPage {
    std::uint16_t page = 0;
    std::uint32_t copy = 0;  // into pagePool_
  };
  enum class Comparison : std::uint8_t { kSame, kRegistersDiffer, kDiffer };
  void TakeCheckpoint(std::uint32_t frame, const BoundaryState& state);
  Comparison Confirm(std::uint32_t earlier, const BoundaryState& now);
  // The hash of the live machine's state at this boundary, with or without its registers.
  std::uint64_t Hash(const BoundaryState& state) const;
  // Puts the registers into the hash from now on, and the frames before `frame` into a new table
  // with theirs, by running them again from the start on a fresh machine.
  void HashRegistersFromNowOn(std::uint32_t frame);

  const SongImage& song_;
  const std::uint32_t frameTstates_;
  PlayerMachine& live_;
  const std::uint64_t hashMask_;
  SetUpPages setUp_;
  MemoryHash memoryHash_;
  FrameTable table_;
  std::vector<std::uint32_t> candidates_;
  std::deque<Page> pagePool_;
  std::vector<ChangedPage> changedPages_;
  std::vector<Checkpoint> checkpoints_;
  PageFlags changedSinceCheckpoint_{};  // the pages in changedList_
  std::vector<std::uint16_t> changedList_;
  std::uint32_t nextCheckpoint_ = 0;
  std::unique_ptr<PlayerMachine> replay_;
  std::uint32_t replayedFrames_ = 0;
  bool hashRegisters_ = false;
  std::uint32_t rehashedFrames_ = 0;
};

}  // namespace kestrune::length

#endif  // KESTRUNE_CHECK_LENGTH_EXACT_LOOP_H_
