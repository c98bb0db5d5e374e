// What a rip puts into the .ay: the play routine's bytes grouped into blocks, as they were at its
// first call, and the stub with its stack in memory that none of them uses.
#ifndef KESTRUNE_RIP_RIP_PLAN_H_
#define KESTRUNE_RIP_RIP_PLAN_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rip/play_recorder.h"
#include "rip/stub_code.h"

namespace kestrune::rip {

struct RipBlock {
  std::uint16_t address = 0;
  std::string bytes;
  std::string fileName;  // "block-C800.bin", "stub-5B00.bin"
};

struct RipPlan {
  std::vector<RipBlock> blocks;  // the player's, by address, then the stub
  Stub stub;
  StubRequest request;  // what the stub was made from
  std::uint16_t stubAddress = 0;
  std::uint16_t stack = 0;
  std::uint16_t play = 0;
  std::vector<SetRegister> registers;
  std::vector<std::uint8_t> callsPerFrame;  // one period of the calls' pattern
  // Per address slot, the 16K page held there (banks 0-7), or -1 when the player uses none.
  std::array<int, 4> slotPage{-1, -1, -1, -1};
};

// The plan with the stub set only `registers` (a part of plan.registers), made anew in its place:
// the stub's block shrinks, the stack stays where it was.
RipPlan WithRegisters(const RipPlan& plan, std::vector<SetRegister> registers);

struct PlanResult {
  std::optional<RipPlan> plan;
  std::string refusal;  // why no plan can be made, when there is none
};

// Bytes of the player this close together go into one block with those between.
inline constexpr std::size_t kBlockGap = 256;

// The plan from a recording whose tracing window covered `traceFrames` frames from the first
// call's frame on: the blocks hold the bytes the routine used within them. With `songInit`, the
// stub starts `songs` songs through it.
PlanResult PlanRip(const RecordedPlay& play, std::uint16_t entry, std::uint32_t traceFrames,
                   std::optional<std::uint16_t> songInit = std::nullopt, std::uint32_t songs = 1);

// The recordings of several songs as one, for PlanRip: every byte any of them used (first used
// when first in any), the banks of all, the registers that all entered with one value, the
// deepest stack. Fails, saying why, when the songs start from different memory or call the
// routine in different patterns.
struct MergedSongs {
  std::optional<RecordedPlay> play;
  std::string refusal;
};
MergedSongs MergeSongs(const std::vector<const RecordedPlay*>& songs, std::uint32_t traceFrames);

}  // namespace kestrune::rip

#endif  // KESTRUNE_RIP_RIP_PLAN_H_
