// The routines the CPU is inside of, followed from the instructions it runs: a CALL or RST that
// is taken, and an interrupt, enter one; the stack pointer rising above the return address leaves
// it (RET, RETI, a POP of the return address). An instruction that loads SP (LD SP,nn, LD SP,HL,
// ...) leaves no routine, and neither does SP rising far above the return address: players point
// SP at their tables to read them with POP and put it back before they return.
#ifndef KESTRUNE_RIP_CALL_STACK_H_
#define KESTRUNE_RIP_CALL_STACK_H_

#include <cstdint>
#include <vector>

namespace kestrune::rip {

struct CallFrame {
  std::uint16_t entry = 0;   // the routine's address
  std::uint16_t sp = 0;      // SP just after the return address was pushed
  std::uint16_t caller = 0;  // the CALL's address (for an interrupt: the interrupted PC)
  bool interrupt = false;    // entered by the interrupt, not by a CALL
};

class CallStack {
 public:
  // Deeper than this, the oldest frames are dropped: code that never returns cannot grow it.
  static constexpr std::size_t kMaxDepth = 64;

  // After an instruction at `pc` (first bytes `opcode` and `next`, SP `spBefore`) ran, leaving
  // `pcAfter` and `spAfter`. Returns true when the frames changed.
  bool Stepped(std::uint16_t pc, std::uint8_t opcode, std::uint8_t next, std::uint16_t spBefore,
               std::uint16_t pcAfter, std::uint16_t spAfter);
  // An interrupt sent the CPU from `interrupted` to `entry`, with SP `sp` after the push.
  void Interrupted(std::uint16_t interrupted, std::uint16_t entry, std::uint16_t sp);

  const std::vector<CallFrame>& frames() const { return frames_; }
  void Push(const CallFrame& frame);

 private:
  std::vector<CallFrame> frames_;
};

}  // namespace kestrune::rip

#endif  // KESTRUNE_RIP_CALL_STACK_H_
