// The exact loop search: every hash match confirmed by the states themselves, memory bounded.
#include "check/length/exact_loop.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "check/length/song_length.h"
#include "length_support.h"

namespace kestrune::length {
namespace {

struct Found {
  std::optional<std::uint32_t> earlier;
  std::uint32_t frame = 0;
};

Found RunFinder(const SongImage& song, std::uint32_t frames, std::uint64_t mask,
                ExactLoopFinder** finderOut, std::unique_ptr<ExactLoopFinder>& keep,
                std::unique_ptr<PlayerMachine>& machine) {
  machine = std::make_unique<PlayerMachine>(song, kSpectrumFrameTstates);
  keep = std::make_unique<ExactLoopFinder>(song, kSpectrumFrameTstates, *machine, mask);
  *finderOut = keep.get();
  Found found;
  EXPECT_FALSE(keep->Observe(0));
  for (std::uint32_t frame = 1; frame <= frames; ++frame) {
    machine->RunFrame();
    found.frame = frame;
    found.earlier = keep->Observe(frame);
    if (found.earlier) break;
  }
  return found;
}

// With eight bits of hash some frames match earlier ones of other states; each match is re-run
// and compared, and only the true repeat is taken.
TEST(ExactLoopFinder, CollidingHashesAreRejectedByComparingTheStates) {
  const SongImage song = testing::ImageOf({"stepper", testing::kTuneAddress, 40, 50});
  for (const std::uint64_t mask : {~0ull, 0xFFull}) {
    SCOPED_TRACE(mask);
    ExactLoopFinder* finder = nullptr;
    std::unique_ptr<ExactLoopFinder> keep;
    std::unique_ptr<PlayerMachine> machine;
    const Found found = RunFinder(song, 1000, mask, &finder, keep, machine);
    ASSERT_TRUE(found.earlier);
    EXPECT_EQ(*found.earlier, 41u);
    EXPECT_EQ(found.frame, 91u);
    if (mask == 0xFF) {
      EXPECT_GT(finder->replayedFrames(), 16u);  // more than the one true match's re-run
    } else {
      EXPECT_LE(finder->replayedFrames(), 16u);  // one re-run from the checkpoint before frame 41
    }
  }
}

// With every hash alike every frame matches all before it: the confirmations give up once they
// have re-run as much as the search ran, and claim nothing they did not see.
TEST(ExactLoopFinder, ConfirmationsStopWhenTheyCostAsMuchAsTheSearch) {
  const SongImage song = testing::ImageOf({"stepper", testing::kTuneSecondInit, 40, 50});
  ExactLoopFinder* finder = nullptr;
  std::unique_ptr<ExactLoopFinder> keep;
  std::unique_ptr<PlayerMachine> machine;
  const Found found = RunFinder(song, 3000, 0, &finder, keep, machine);
  EXPECT_FALSE(found.earlier);  // the counter never lets the machine repeat
  // The last re-run may pass the budget by a checkpoint's gap, a sixteenth of the frames.
  EXPECT_LE(finder->replayedFrames(), 3000u + 3000u / 16);
  EXPECT_GE(finder->replayedFrames(), 1024u);
}

// A player whose memory and sound are the same in every frame while a register counts the
// frames (B' of the shadow set, 256 frames a round): the first frames alike in all but the
// registers put the registers into the hash, the frames so far are hashed again with theirs, and
// the machine's true period is found, exactly, from its first repeat: frame 2, the first whose
// flags the interrupt routine's INC B set rather than init.
TEST(ExactLoopFinder, FramesAlikeButForTheRegistersPutThemIntoTheHash) {
  const testing::Bytes code = {0x01, 0xFD, 0xFF, 0x3E, 0x07,  // 8000: init: LD BC,0FFFDh; LD A,7
                               0xED, 0x79, 0x06, 0xBF,        //   OUT (C),A; LD B,0BFh
                               0x3E, 0x3E, 0xED, 0x79,        //   LD A,3Eh; OUT (C),A: tone A alone
                               0x06, 0xFF, 0x3E, 0x08,        //   LD B,0FFh; LD A,8
                               0xED, 0x79, 0x06, 0xBF,        //   OUT (C),A; LD B,0BFh
                               0x3E, 0x0F, 0xED, 0x79,   //   LD A,0Fh; OUT (C),A: at full volume
                               0xC9,                     //   RET
                               0xD9, 0x04, 0xD9, 0xC9};  // 801A: interrupt: EXX; INC B; EXX; RET
  const SongImage song = testing::SongOf(0x8000, code, 0x8000, 0x801A);
  ExactLoopFinder* finder = nullptr;
  std::unique_ptr<ExactLoopFinder> keep;
  std::unique_ptr<PlayerMachine> machine;
  const Found found = RunFinder(song, 2000, ~0ull, &finder, keep, machine);
  ASSERT_TRUE(found.earlier);
  EXPECT_EQ(*found.earlier, 2u);
  EXPECT_EQ(found.frame, 258u);
  EXPECT_TRUE(finder->hashesRegisters());
  EXPECT_EQ(finder->rehashedFrames(), 2u);  // frames 0 and 1, when frame 2 matched frame 1

  // The search says the same: a sound of one frame within the machine's 256.
  const SongLength result = FindSongLength(song, LengthOptions());
  EXPECT_EQ(result.end, SongEnd::kLoop);
  EXPECT_TRUE(result.exact);
  EXPECT_EQ(result.loopFrames, 1u);
  EXPECT_EQ(result.machineIntroFrames, 2u);
  EXPECT_EQ(result.machineLoopFrames, 256u);
}

// Without the registers in the hash, a song whose registers differ only matches where the
// memory does; the stepper tune, whose registers follow its memory, never needs them.
TEST(ExactLoopFinder, RegistersStayOutOfTheHashWhileTheyDecideNothing) {
  const SongImage song = testing::ImageOf({"stepper", testing::kTuneAddress, 40, 50});
  ExactLoopFinder* finder = nullptr;
  std::unique_ptr<ExactLoopFinder> keep;
  std::unique_ptr<PlayerMachine> machine;
  const Found found = RunFinder(song, 1000, ~0ull, &finder, keep, machine);
  ASSERT_TRUE(found.earlier);
  EXPECT_FALSE(finder->hashesRegisters());
  EXPECT_EQ(finder->rehashedFrames(), 0u);
}

// A song that writes into every page of memory in every frame and never repeats: the
// checkpoints copy every page each time, and still stay within a few megabytes for a window of
// 15 minutes.
TEST(ExactLoopFinder, MemoryStaysBoundedOverAWholeWindow) {
  // init (0x8000): RET. interrupt (0x8001): a 16-bit counter at 0x8080 counts the frames, and its
  // low byte goes to the last byte of each of the 256 pages.
  const testing::Bytes code = {0xC9,              // RET
                               0x2A, 0x80, 0x80,  // LD HL,(8080h)
                               0x23,              // INC HL
                               0x22, 0x80, 0x80,  // LD (8080h),HL
                               0x7D,              // LD A,L
                               0x21, 0xFF, 0x00,  // LD HL,00FFh
                               0x06, 0x00,        // LD B,0
                               0x77,              // loop: LD (HL),A
                               0x24,              // INC H
                               0x10, 0xFC,        // DJNZ loop
                               0xC9};             // RET
  const SongImage song = testing::SongOf(0x8000, code, 0x8000, 0x8001);
  ExactLoopFinder* finder = nullptr;
  std::unique_ptr<ExactLoopFinder> keep;
  std::unique_ptr<PlayerMachine> machine;
  const Found found = RunFinder(song, 45000, ~0ull, &finder, keep, machine);
  EXPECT_FALSE(found.earlier);
  EXPECT_EQ(found.frame, 45000u);
  EXPECT_LT(finder->checkpointCount(), 120u);
  EXPECT_LT(finder->memoryBytes(), std::size_t{10} << 20);
}

}  // namespace
}  // namespace kestrune::length
