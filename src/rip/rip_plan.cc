/*
 * Turns a recording of a play routine into the memory blocks and stub of a .ay file, or a refusal
 * saying why that cannot be done. Several songs' recordings are first folded into one by
 * MergeSongs. PlanRip then maps the pages used onto the 64K address space, joins the used bytes
 * into ranges, and needs a repeating call pattern before it can size the stub and fit it with its
 * stack into a gap. WithRegisters works on a finished plan and relies on the stub being its last
 * block.
 */
#include "rip/rip_plan.h"

#include <algorithm>
#include <bit>
#include <cstdio>

namespace kestrune::rip {

namespace {

constexpr std::uint32_t kPage = 16384;
// The refusal text in PlanRip names this limit too.
constexpr std::size_t kPatternLimit = 16;
// The stub ends its table of calls with #FF, so a count must stay below that.
constexpr std::uint8_t kCallsLimit = 8;
// Room above the play routine's deepest use of the stack: the stub's own return address and push
// and the libgme start-up code's call.
constexpr std::uint32_t kStackMargin = 32;

std::string Hex(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "#%04X", value & 0xFFFF);
  return text;
}

// Bits 0-7 of the mask are RAM banks and bits 8-11 are ROMs. One bit left after the shift means
// this is the last name: for banks 0, 2 and 5 the list reads "bank 0, bank 2 and bank 5".
std::string PageList(std::uint16_t pages) {
  std::string list;
  for (int page = 0; page < 12; ++page) {
    if ((pages & (1u << page)) == 0) continue;
    if (!list.empty())
      list += (std::popcount(static_cast<unsigned>(pages >> page)) == 1) ? " and " : ", ";
    list += page < 8 ? "bank " + std::to_string(page) : "ROM " + std::to_string(page - 8);
  }
  return list;
}

// The shortest period of the calls per frame that holds over the whole window.
std::optional<std::vector<std::uint8_t>> CallPattern(const std::vector<std::uint8_t>& calls,
                                                     std::size_t frames) {
  frames = std::min(frames, calls.size());
  // Calls of 1, 0, 1, 0 fail period 1 at the second frame and hold with period 2, giving {1, 0}. A
  // window of 16 frames or fewer has at least its own length as a period; an empty one has none.
  for (std::size_t period = 1; period <= kPatternLimit && period <= frames; ++period) {
    bool holds = true;
    for (std::size_t i = period; i < frames && holds; ++i) holds = calls[i] == calls[i % period];
    if (holds)
      return std::vector<std::uint8_t>(calls.begin(), calls.begin() + static_cast<long>(period));
  }
  return std::nullopt;
}

// The end is exclusive and can be 65536, which 16 bits would not hold.
struct Range {
  std::uint32_t begin;
  std::uint32_t end;
};

}  // namespace

// The registers must be a subset of the plan's, since the room was measured for the longer stub
// and nothing is checked again here.
RipPlan WithRegisters(const RipPlan& plan, std::vector<SetRegister> registers) {
  RipPlan fewer = plan;
  fewer.registers = registers;
  fewer.request.registers = std::move(registers);
  fewer.stub = MakeStub(fewer.request, fewer.stubAddress);
  fewer.blocks.back().bytes = fewer.stub.bytes;
  return fewer;
}

// The list must not be empty. Song 0 is the base the others are folded into; whether it ever calls
// the routine is left for PlanRip to check.
MergedSongs MergeSongs(const std::vector<const RecordedPlay*>& songs, std::uint32_t traceFrames) {
  MergedSongs merged;
  RecordedPlay play = *songs.front();
  const auto pattern = CallPattern(play.callsPerFrame, traceFrames);
  for (std::size_t song = 1; song < songs.size(); ++song) {
    const RecordedPlay& other = *songs[song];
    if (!other.firstCallFrame) {
      merged.refusal = "song " + std::to_string(song) + " never calls the play routine";
      return merged;
    }
    // One set of blocks is loaded for all the songs, so their memory has to match at the first
    // call.
    if (other.memoryAtFirstCall != play.memoryAtFirstCall) {
      merged.refusal = "song " + std::to_string(song) + " starts from other memory than song 0";
      return merged;
    }
    // The stub holds a single table of calls. Two songs with no pattern compare equal here, and
    // PlanRip then refuses the merged recording.
    if (CallPattern(other.callsPerFrame, traceFrames) != pattern) {
      merged.refusal =
          "song " + std::to_string(song) + " calls the play routine in another pattern than song 0";
      return merged;
    }
    for (std::size_t i = 0; i < play.firstUse.size(); ++i) {
      play.firstUse[i] = std::min(play.firstUse[i], other.firstUse[i]);
    }
    for (std::size_t slot = 0; slot < 4; ++slot) play.slotPages[slot] |= other.slotPages[slot];
    // A register survives only if it is constant in both songs and with the same value: IX at
    // #C000 in one and #C100 in the other is dropped, as the stub could set only one of them.
    for (std::size_t i = 0; i < play.constantRegister.size(); ++i) {
      play.constantRegister[i] = play.constantRegister[i] && other.constantRegister[i] &&
                                 play.entryRegisters[i] == other.entryRegisters[i];
    }
    play.stackDepth = std::max(play.stackDepth, other.stackDepth);
    if (!play.romEntry) play.romEntry = other.romEntry;
  }
  merged.play = std::move(play);
  return merged;
}

PlanResult PlanRip(const RecordedPlay& play, std::uint16_t entry, std::uint32_t traceFrames,
                   std::optional<std::uint16_t> songInit, std::uint32_t songs) {
  PlanResult result;
  if (!play.firstCallFrame) {
    result.refusal =
        "the play routine " + Hex(entry) + " is not called again after the snapshot's moment";
    return result;
  }
  if (play.romEntry) {
    result.refusal = "the play routine enters the ROM at " + Hex(play.romEntry->address) +
                     " (from " + Hex(play.romEntry->from) +
                     "), which the snapshot does not hold: give --rom FILE";
    return result;
  }
  RipPlan plan;
  plan.play = entry;
  for (std::size_t slot = 0; slot < 4; ++slot) {
    const std::uint16_t pages = play.slotPages[slot];
    if (std::popcount(static_cast<unsigned>(pages)) > 1) {
      result.refusal = "the music uses " + PageList(pages) + " at " +
                       Hex(static_cast<unsigned>(slot * kPage)) + "-" +
                       Hex(static_cast<unsigned>(slot * kPage + kPage - 1)) +
                       " during play: a .ay file holds one 64K memory";
      return result;
    }
    // With a single bit set, the count of trailing zeros is the page number; 8 and up is a ROM.
    if (pages != 0) plan.slotPage[slot] = std::countr_zero(static_cast<unsigned>(pages));
  }
  std::vector<bool> used(65536, false);
  for (std::uint32_t address = 0x4000; address < 65536; ++address) {
    const int page = plan.slotPage[address / kPage];
    if (page < 0 || page >= 8) continue;
    // Recorded memory is indexed by bank, not by address: with bank 5 in slot 1, #5B00 becomes 5 *
    // 16384 + 6912 = 88832.
    const std::uint32_t physical = static_cast<std::uint32_t>(page) * kPage + address % kPage;
    used[address] = play.firstUse[physical] < traceFrames;
  }
  std::vector<Range> ranges;
  for (std::uint32_t address = 0x4000; address < 65536; ++address) {
    if (!used[address]) continue;
    // The difference is the number of unused bytes between. After a byte at #8000 the end is
    // #8001, so a use at #8101 (256 between) joins the range and one at #8102 starts another.
    if (!ranges.empty() && address - ranges.back().end <= kBlockGap) {
      ranges.back().end = address + 1;
    } else {
      ranges.push_back({address, address + 1});
    }
  }
  if (ranges.empty()) {
    result.refusal = "the play routine " + Hex(entry) + " uses no RAM that a .ay file can hold";
    return result;
  }
  const auto pattern = CallPattern(play.callsPerFrame, traceFrames);
  if (!pattern) {
    result.refusal =
        "the play routine " + Hex(entry) +
        " is called at no regular rate (its calls per frame repeat with no period up to 16)";
    return result;
  }
  for (std::uint8_t calls : *pattern) {
    if (calls > kCallsLimit) {
      result.refusal = "the play routine " + Hex(entry) + " is called " + std::to_string(calls) +
                       " times in a frame";
      return result;
    }
  }
  plan.callsPerFrame = *pattern;
  for (std::size_t index = 0; index < 10; ++index) {
    if (play.constantRegister[index]) plan.registers.push_back({index, play.entryRegisters[index]});
  }
  StubRequest request{entry,          play.ayAtFirstCall, play.aySelectedAtFirstCall,
                      plan.registers, plan.callsPerFrame, songInit,
                      songs};
  // Built once at address 0 just for its length, which is the same wherever it is placed.
  const std::size_t stubLength = MakeStub(request, 0).bytes.size();
  const std::uint32_t need =
      static_cast<std::uint32_t>(stubLength) + play.stackDepth + kStackMargin;
  // The first gap from #4000 on that takes the stub and its stack, the stack at its top.
  std::uint32_t from = 0x4000;
  std::optional<std::uint32_t> place;
  for (std::size_t i = 0; i <= ranges.size() && !place; ++i) {
    const std::uint32_t to = i < ranges.size() ? ranges[i].begin : 0xFFFF;
    // The first test keeps the unsigned subtraction from wrapping when a block ends at 65536,
    // above the last limit of #FFFF. That limit also keeps the top of the stack within 16 bits.
    if (to > from && to - from >= need) place = from;
    if (i < ranges.size()) from = ranges[i].end;
  }
  if (!place) {
    result.refusal = "no room is left beside the player's " + std::to_string(ranges.size()) +
                     " blocks for a " + std::to_string(need) + "-byte stub and stack";
    return result;
  }
  plan.stubAddress = static_cast<std::uint16_t>(*place);
  // May equal the start of the next block: the Z80 lowers SP before it writes, so the first push
  // lands below it.
  plan.stack = static_cast<std::uint16_t>(*place + need);
  plan.stub = MakeStub(request, plan.stubAddress);
  plan.request = request;
  for (const Range& range : ranges) {
    RipBlock block;
    block.address = static_cast<std::uint16_t>(range.begin);
    for (std::uint32_t address = range.begin; address < range.end; ++address) {
      // A gap inside a range is far shorter than a slot, so its bytes share a slot with a used
      // byte and have a page.
      const int page = plan.slotPage[address / kPage];
      const std::uint32_t physical =
          static_cast<std::uint32_t>(page < 0 ? 0 : page) * kPage + address % kPage;
      block.bytes.push_back(static_cast<char>(page < 0 ? 0 : play.memoryAtFirstCall[physical]));
    }
    block.fileName = "block-" + Hex(range.begin).substr(1) + ".bin";
    plan.blocks.push_back(std::move(block));
  }
  // Goes last, whatever its address, because WithRegisters replaces the bytes of the last block.
  plan.blocks.push_back(
      {plan.stubAddress, plan.stub.bytes, "stub-" + Hex(plan.stubAddress).substr(1) + ".bin"});
  result.plan = std::move(plan);
  return result;
}

}  // namespace kestrune::rip
