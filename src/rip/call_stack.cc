#include "rip/call_stack.h"

namespace kestrune::rip {

namespace {

// A stack pointer that rises this far above a routine's return address, or farther, has not
// returned from it: the routine reads a table with POP (players do, with SP pointed at it).
constexpr int kReturnReach = 256;

bool IsCall(std::uint8_t opcode) {
  return opcode == 0xCD || (opcode & 0xC7) == 0xC4 || (opcode & 0xC7) == 0xC7;
}

bool LoadsSp(std::uint8_t opcode, std::uint8_t next) {
  if (opcode == 0x31 || opcode == 0xF9) return true;                          // LD SP,nn; LD SP,HL
  if (opcode == 0xED) return next == 0x7B;                                    // LD SP,(nn)
  if (opcode == 0xDD || opcode == 0xFD) return next == 0xF9 || next == 0x31;  // LD SP,IX ...
  return false;
}

}  // namespace

void CallStack::Push(const CallFrame& frame) {
  if (frames_.size() >= kMaxDepth) frames_.erase(frames_.begin());
  frames_.push_back(frame);
}

bool CallStack::Stepped(std::uint16_t pc, std::uint8_t opcode, std::uint8_t next,
                        std::uint16_t spBefore, std::uint16_t pcAfter, std::uint16_t spAfter) {
  if (LoadsSp(opcode, next)) return false;
  bool changed = false;
  while (!frames_.empty() && spAfter > frames_.back().sp &&
         spAfter - frames_.back().sp <= kReturnReach) {
    frames_.pop_back();
    changed = true;
  }
  if (IsCall(opcode) && spAfter == static_cast<std::uint16_t>(spBefore - 2)) {
    Push({pcAfter, spAfter, pc, false});
    return true;
  }
  return changed;
}

void CallStack::Interrupted(std::uint16_t interrupted, std::uint16_t entry, std::uint16_t sp) {
  while (!frames_.empty() && sp > frames_.back().sp) frames_.pop_back();
  Push({entry, sp, interrupted, true});
}

}  // namespace kestrune::rip
