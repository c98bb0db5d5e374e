/*
 * Records one routine's use of the machine by sorting each access into inside or outside its
 * calls. Stepped and InterruptTaken feed the call stack, and Update derives from it inPlay_, the
 * switch that the memory, AY and ROM callbacks consult. Accesses inside go through Use, while
 * outside writes are kept separately once the first call has been seen. With a song to start,
 * recording waits until the routine has returned once and StartSong has injected the song's call.
 * EndFrame must follow each frame, since it closes the per-frame counts and advances frame_.
 */
#include "rip/play_recorder.h"

#include <algorithm>

namespace kestrune::rip {

namespace {

// A stack pointer this far below the call's own is no stack: the routine points SP at a table.
constexpr std::uint16_t kMaxStackDepth = 512;

std::uint32_t PageOf(std::uint32_t physical) { return physical / 16384; }

}  // namespace

PlayRecorder::PlayRecorder(GameMachine& machine, std::uint16_t entry,
                           std::optional<SongStart> start)
    : machine_(machine), entry_(entry), start_(start), started_(!start) {
  // One element per physical byte, so the callbacks can index directly. The register flags start
  // true and can only be cleared.
  play_.firstUse.assign(kPhysicalSize, kNever);
  play_.outsideWrites.assign(kPhysicalSize, OutsideWrite{});
  play_.constantRegister.fill(true);
}

// Skips the stack from SP - 2 up to the return address. With callSp_ #8000 and sp_ #7FFC, below is
// 4 and #7FFA to #8001 are left out. If SP is above callSp_ the subtraction wraps past the limit,
// so nothing is skipped and data read through SP is recorded.
void PlayRecorder::Use(std::uint16_t address, std::uint32_t physical) {
  const auto below = static_cast<std::uint16_t>(callSp_ - sp_);
  if (below <= kMaxStackDepth) {
    // The routine's own stack: from just below SP up to its return address.
    const auto fromSp = static_cast<std::uint16_t>(address - (sp_ - 2));
    if (fromSp < static_cast<std::uint16_t>(below + 4)) return;
  }
  // Before the first call only the song's routine can get here, and its bytes count as frame 0's.
  const std::uint32_t frame = play_.firstCallFrame ? frame_ - *play_.firstCallFrame : 0;
  if (play_.firstUse[physical] == kNever) {
    play_.firstUse[physical] = frame;
    newBytes_ = true;
  }
  // Bank 5 seen at #C000 sets bit 5 of slotPages[3].
  play_.slotPages[address >> 14] |= static_cast<std::uint16_t>(1u << PageOf(physical));
}

void PlayRecorder::Fetched(std::uint16_t address, std::uint32_t physical) {
  if (inPlay_) Use(address, physical);
}

void PlayRecorder::Read(std::uint16_t address, std::uint32_t physical) {
  if (inPlay_) Use(address, physical);
}

void PlayRecorder::Written(std::uint16_t address, std::uint32_t physical) {
  if (inPlay_) {
    Use(address, physical);
    return;
  }
  if (!play_.firstCallFrame) return;
  OutsideWrite& write = play_.outsideWrites[physical];
  // Only the first write to a byte is kept. Its frame is counted from the start of the run, unlike
  // firstUse, so readers subtract firstCallFrame.
  if (write.frame == kNever) write = {pc_, frame_};
}

void PlayRecorder::AyWritten(int reg, std::uint8_t) {
  if (inPlay_ || !play_.firstCallFrame) return;
  if (!play_.outsideAyWrite) {
    play_.outsideAyWrite = OutsideWrite{pc_, frame_};
    play_.outsideAyRegister = reg;
  }
  ++play_.outsideAyWrites;
}

void PlayRecorder::RomEntered(std::uint16_t address) {
  if (inPlay_ && !play_.romEntry) {
    play_.romEntry = RomEntry{address, pc_ == address ? previousPc_ : pc_};
  }
}

void PlayRecorder::Stepping(std::uint16_t pc, std::uint16_t sp) {
  pc_ = pc;
  sp_ = sp;
  if (inPlay_) {
    const auto below = static_cast<std::uint16_t>(callSp_ - sp);
    // An SP aimed at a table, or above the call's own, gives a distance over the limit and must
    // not inflate the depth.
    if (below <= kMaxStackDepth) play_.stackDepth = std::max(play_.stackDepth, below);
  }
}

// The call is injected first so that callSp_ is the SP that points at its return address. No CALL
// instruction is stepped for it, so its frame is pushed onto stack_ by hand.
void PlayRecorder::StartSong() {
  machine_.InjectCall(start_->routine, start_->song);
  started_ = true;
  callSp_ = machine_.Sp();
  play_.memoryAtFirstCall = machine_.physical();
  play_.ayAtFirstCall = machine_.ay();
  play_.aySelectedAtFirstCall = machine_.aySelected();
  stack_.Push(CallFrame{start_->routine, callSp_, pc_, false});
  startDepth_ = static_cast<int>(stack_.frames().size() - 1);
}

// Runs at each entry once recording has started. The first sets the reference registers; later
// ones clear the flag of any register that differs, and a return to the old value does not restore
// it.
void PlayRecorder::Entered() {
  const snapshot::Registers regs = machine_.CpuRegisters();
  callSp_ = machine_.Sp();
  ++callsThisFrame_;
  if (!play_.firstCallFrame) {
    play_.firstCallFrame = frame_;
    play_.entryRegisters = regs;
    play_.entrySp = callSp_;
    // With a song start, StartSong has already taken these, before the song's routine ran; taking
    // them again would lose that state.
    if (!start_) {
      play_.memoryAtFirstCall = machine_.physical();
      play_.ayAtFirstCall = machine_.ay();
      play_.aySelectedAtFirstCall = machine_.aySelected();
    }
    return;
  }
  for (std::size_t i = 0; i < regs.size(); ++i) {
    if (regs[i] != play_.entryRegisters[i]) play_.constantRegister[i] = false;
  }
}

namespace {

// `depth` while the frame there is still the one of `entry`; -1 once it is gone.
int StillThere(const std::vector<CallFrame>& frames, int depth, std::uint16_t entry) {
  if (depth < 0 || static_cast<std::size_t>(depth) >= frames.size() ||
      frames[static_cast<std::size_t>(depth)].entry != entry) {
    return -1;
  }
  return depth;
}

// Whether the CPU runs within the frame at `depth` itself, not in an interrupt taken within it.
bool Inside(const std::vector<CallFrame>& frames, int depth) {
  if (depth < 0) return false;
  // The search begins above the frame itself, so a play routine that is the interrupt handler
  // still counts as inside, as do ordinary calls nested in it.
  for (std::size_t i = static_cast<std::size_t>(depth + 1); i < frames.size(); ++i) {
    if (frames[i].interrupt) return false;
  }
  return true;
}

}  // namespace

// The play routine's depth is followed even before started_, because its first return is what
// triggers StartSong. Entered is held back until then.
void PlayRecorder::Update() {
  const auto& frames = stack_.frames();
  const bool wasInPlay = playDepth_ >= 0;
  playDepth_ = StillThere(frames, playDepth_, entry_);
  if (start_) startDepth_ = StillThere(frames, startDepth_, start_->routine);
  if (wasInPlay && playDepth_ < 0 && !started_) {
    StartSong();  // the play routine has just returned: the song starts from here
  }
  // A nested call of the routine by itself is no new entry, since playDepth_ is still set.
  if (playDepth_ < 0 && !frames.empty() && frames.back().entry == entry_) {
    playDepth_ = static_cast<int>(frames.size() - 1);
    if (started_) Entered();
  }
  // Comes last, as it depends on started_ and both depths settled above.
  inPlay_ = started_ && (Inside(frames, playDepth_) || Inside(frames, startDepth_));
}

void PlayRecorder::Stepped(std::uint16_t pc, std::uint8_t opcode, std::uint16_t sp) {
  previousPc_ = pc;
  const auto next = machine_.Peek(static_cast<std::uint16_t>(pc + 1));
  // The stack changes only after the instruction has run, so the CALL that enters the routine
  // belongs to the caller and the final RET to the routine.
  if (stack_.Stepped(pc, opcode, next, sp, machine_.Pc(), machine_.Sp())) {
    Update();
  }
}

void PlayRecorder::InterruptTaken() {
  const std::uint16_t sp = machine_.Sp();
  const auto interrupted = static_cast<std::uint16_t>(
      machine_.Peek(sp) | machine_.Peek(static_cast<std::uint16_t>(sp + 1)) << 8);
  stack_.Interrupted(interrupted, machine_.Pc(), sp);
  Update();
}

void PlayRecorder::EndFrame() {
  if (newBytes_) {
    // Counted as Use counts them: bytes used before the first call count as frame 0's.
    const std::uint32_t frame = play_.firstCallFrame ? frame_ - *play_.firstCallFrame : 0;
    auto& frames = play_.framesWithNewBytes;
    // Several run frames before the first call all map to 0, and the check on the last element
    // keeps that to one entry. The list stays strictly rising, which the binary search over it in
    // rip.cc needs.
    if (frames.empty() || frames.back() != frame) frames.push_back(frame);
    newBytes_ = false;
  }
  // Both lists grow together from the first call's frame on, so index 0 is that frame in each.
  if (play_.firstCallFrame) {
    play_.callsPerFrame.push_back(callsThisFrame_);
    play_.sounds.push_back(machine_.lastSound());
  }
  callsThisFrame_ = 0;
  ++frame_;
}

}  // namespace kestrune::rip
