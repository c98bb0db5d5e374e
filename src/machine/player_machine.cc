#include "machine/player_machine.h"

#include <z80ex/z80ex.h>

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace kestrune::length {

namespace {

// A prefix chain (DD DD DD ...) is finished before an interrupt is offered, but memory full of
// prefixes would never finish one: past this many steps the interrupt is offered all the same.
constexpr int kPrefixStepLimit = 1 << 16;
// Right after EI libz80ex refuses the interrupt where libgme takes it; the interrupt is offered
// again after each of at most this many further instructions.
constexpr int kInterruptRetries = 4;
// A HALT waits in steps of 4 T-states, each of which advances R by one.
constexpr std::uint64_t kHaltStep = 4;

Z80EX_CONTEXT* Cpu(void* cpu) { return static_cast<Z80EX_CONTEXT*>(cpu); }

}  // namespace

struct PlayerMachine::Callbacks {
  // Read takes a pointer to the Memory as one to its bytes, its first member.
  static_assert(std::is_standard_layout_v<Memory>);

  // `memory` is the machine's Memory, never null: the sanitizers then check no more than the
  // read of the byte on this path of every read, and the Memory itself only for a 5F.
  [[gnu::nonnull]] static Z80EX_BYTE Read(Z80EX_CONTEXT*, Z80EX_WORD address, int m1,
                                          void* memory) {
    const auto& bytes = *static_cast<const std::array<std::uint8_t, kMemorySize>*>(memory);
    const std::uint8_t value = bytes[address];
    // LD A,R is ED 5F, both bytes fetched as opcodes, the prefix from the byte before. A 5F
    // reached by a jump past an ED counts too: a read too many only makes R count.
    if (value == 0x5F && m1 != 0 && bytes[(address - 1) & 0xFFFF] == 0xED) {
      ++static_cast<Memory*>(memory)->rReads;
    }
    return value;
  }
  static void Write(Z80EX_CONTEXT*, Z80EX_WORD address, Z80EX_BYTE value, void* self) {
    PlayerMachine& machine = *static_cast<PlayerMachine*>(self);
    machine.memory_->bytes[address] = value;
    const std::size_t page = address / kPageSize;
    if (machine.written_[page] == 0) {
      machine.written_[page] = 1;
      machine.writtenList_[machine.writtenCount_++] = static_cast<std::uint16_t>(page);
    }
  }
  // Every port reads 0xFF in libgme (the keyboard included: other values break beeper tunes).
  static Z80EX_BYTE In(Z80EX_CONTEXT*, Z80EX_WORD, void*) { return 0xFF; }
  static void Out(Z80EX_CONTEXT* cpu, Z80EX_WORD port, Z80EX_BYTE value, void* self) {
    PlayerMachine& machine = *static_cast<PlayerMachine*>(self);
    machine.OutPort(port, value, machine.time_ + static_cast<unsigned>(z80ex_op_tstate(cpu)));
  }
  // libgme reads the IM 2 vector at I * 256 + 0xFF.
  static Z80EX_BYTE InterruptVector(Z80EX_CONTEXT*, void*) { return 0xFF; }
};

PlayerMachine::PlayerMachine(const SongImage& song, std::uint32_t frameTstates)
    : memory_(new Memory), spectrumFrame_(frameTstates) {
  LaySetUp(song, 0, kMemorySize, writableMemory());
  for (const Block& block : song.blocks) {
    MarkPlaced(block.address, std::min(block.bytes.size(), kMemorySize - block.address));
  }
  MarkPlaced(0, StartUpLength(song));
  MarkPlaced(kInterruptEntry, 2);  // the EI and the RET of the fill after it

  cpu_ = z80ex_create(&Callbacks::Read, memory_.get(), &Callbacks::Write, this, &Callbacks::In,
                      this, &Callbacks::Out, this, &Callbacks::InterruptVector, this);
  const std::uint16_t pair = static_cast<std::uint16_t>(song.hiReg << 8 | song.loReg);
  for (Z80_REG_T reg : {regAF, regBC, regDE, regHL, regAF_, regBC_, regDE_, regHL_, regIX, regIY}) {
    z80ex_set_reg(Cpu(cpu_), reg, pair);
  }
  z80ex_set_reg(Cpu(cpu_), regSP, song.stack);
  z80ex_set_reg(Cpu(cpu_), regPC, 0);
  z80ex_set_reg(Cpu(cpu_), regI, 0);
  tracker_.Reset(chip_.regs, time_);
  stream_.Reset(chip_.regs, time_);
  nextBoundary_ = frameLength();
}

PlayerMachine::~PlayerMachine() { z80ex_destroy(Cpu(cpu_)); }

std::uint32_t PlayerMachine::frameLength() const {
  return chip_.cpcMode ? kCpcFrameTstates : spectrumFrame_;
}

std::uint16_t PlayerMachine::Reg(std::size_t index) const {
  return z80ex_get_reg(Cpu(cpu_), static_cast<Z80_REG_T>(index));
}

void PlayerMachine::StepInstruction() {
  time_ += static_cast<unsigned>(z80ex_step(Cpu(cpu_)));
  for (int steps = 0; z80ex_last_op_type(Cpu(cpu_)) != 0 && steps < kPrefixStepLimit; ++steps) {
    time_ += static_cast<unsigned>(z80ex_step(Cpu(cpu_)));
  }
}

void PlayerMachine::SkipHalt(std::uint64_t boundary) {
  const std::uint64_t steps = (boundary - time_ + kHaltStep - 1) / kHaltStep;
  time_ += steps * kHaltStep;
  z80ex_set_reg(Cpu(cpu_), regR, static_cast<std::uint16_t>((Reg(kR) + steps) & 0x7F));
}

FrameEnd PlayerMachine::RunFrame() {
  const std::uint64_t boundary = nextBoundary_;
  Z80EX_CONTEXT* const cpu = Cpu(cpu_);
  waited_ = false;
  while (time_ < boundary) {
    if (z80ex_doing_halt(cpu)) {
      waited_ = true;
      SkipHalt(boundary);
      break;
    }
    time_ += static_cast<unsigned>(z80ex_step(cpu));
  }
  for (int steps = 0; z80ex_last_op_type(cpu) != 0 && steps < kPrefixStepLimit; ++steps) {
    time_ += static_cast<unsigned>(z80ex_step(cpu));
  }
  lastSound_ = tracker_.EndFrame(chip_.regs, boundary);
  lastHeard_ = stream_.EndFrame(boundary);
  frameStart_ = boundary;

  FrameEnd end;
  if (Reg(kIff1) != 0) {
    int taken = z80ex_int(cpu);
    for (int retry = 0; taken == 0 && retry < kInterruptRetries && Reg(kIff1) != 0; ++retry) {
      StepInstruction();
      taken = z80ex_int(cpu);
    }
    time_ += static_cast<unsigned>(taken);
    end.interruptTaken = taken != 0;
  }
  nextBoundary_ = boundary + frameLength();
  for (const std::uint16_t page : writtenPages()) everWritten_[page] = 1;
  const bool interruptsOff = Reg(kIff1) == 0;
  const bool halted = z80ex_doing_halt(cpu) != 0;
  end.stopped = halted && interruptsOff;
  // Right after an interrupt the PC is where the interrupt sent it and interrupts are off by
  // design; a runaway is seen when the boundary found them off.
  end.runaway = !end.interruptTaken && interruptsOff && !halted && InFiller(Reg(kPc));
  return end;
}

void PlayerMachine::ClearWrittenPages() {
  for (const std::uint16_t page : writtenPages()) written_[page] = 0;
  writtenCount_ = 0;
}

void PlayerMachine::MarkPlaced(std::size_t first, std::size_t length) {
  // A word at a time: a block may fill 64 KiB.
  const std::size_t end = first + length;
  while (first < end) {
    const std::size_t bit = first % 64;
    const std::size_t bits = std::min<std::size_t>(64 - bit, end - first);
    const std::uint64_t ones = bits == 64 ? ~0ull : ((1ull << bits) - 1) << bit;
    placed_[first / 64] |= ones;
    first += bits;
  }
}

bool PlayerMachine::InFiller(std::uint16_t address) const {
  const bool placed = (placed_[address / 64] >> (address % 64) & 1) != 0;
  return !placed && everWritten_[address / kPageSize] == 0;
}

BoundaryState PlayerMachine::Boundary() const {
  BoundaryState state;
  for (std::size_t i = 0; i < kRegisterCount; ++i) state.cpu[i] = Reg(i);
  state.cpu[kR] &= 0x7F;
  state.cpu[kR + 1] &= 0x80;
  state.chip = chip_;
  state.overshoot = static_cast<std::uint32_t>(time_ - frameStart_);
  state.halted = z80ex_doing_halt(Cpu(cpu_)) != 0;
  state.waited = waited_;
  if (state.halted && state.cpu[kIff1] == 0) {
    state.cpu[kR] = 0;
    state.overshoot = 0;
  }
  return state;
}

BoundaryState PlayerMachine::BoundaryWithoutRegisters() const {
  BoundaryState state;
  state.chip = chip_;
  state.overshoot = static_cast<std::uint32_t>(time_ - frameStart_);
  state.halted = z80ex_doing_halt(Cpu(cpu_)) != 0;
  state.waited = waited_;
  if (state.halted) {
    state.cpu[kIff1] = Reg(kIff1);
    if (state.cpu[kIff1] == 0) state.overshoot = 0;
  }
  return state;
}

void PlayerMachine::RestorePage(std::size_t page, const std::uint8_t* bytes) {
  std::memcpy(writableMemory() + page * kPageSize, bytes, kPageSize);
  restored_[page] = 1;
}

bool SameFuture(BoundaryState a, BoundaryState b, bool compareR) {
  if (a.waited && b.waited) a.overshoot = b.overshoot;
  if (!compareR) a.cpu[kR] = b.cpu[kR];
  return a == b;
}

void PlayerMachine::Restore(const BoundaryState& state, const std::uint8_t* memory) {
  std::memcpy(writableMemory(), memory, kMemorySize);
  restored_.fill(1);  // any page may differ from the set-up now
  RestoreRegisters(state);
}

void PlayerMachine::RestoreOverSetUp(const BoundaryState& state, SetUpPages& setUp) {
  for (std::size_t page = 0; page < kPageCount; ++page) {
    if ((everWritten_[page] | restored_[page]) == 0) continue;
    std::memcpy(writableMemory() + page * kPageSize, setUp.Page(page), kPageSize);
    restored_[page] = 0;
  }
  RestoreRegisters(state);
}

void PlayerMachine::RestoreRegisters(const BoundaryState& state) {
  ClearWrittenPages();
  Z80EX_CONTEXT* const cpu = Cpu(cpu_);
  z80ex_reset(cpu);
  for (std::size_t i = 0; i < kRegisterCount; ++i) {
    z80ex_set_reg(cpu, static_cast<Z80_REG_T>(i), state.cpu[i]);
  }
  chip_ = state.chip;
  waited_ = state.waited;
  frameStart_ = time_;
  time_ += state.overshoot;
  nextBoundary_ = frameStart_ + frameLength();
  tracker_.Reset(chip_.regs, time_);
  stream_.Reset(chip_.regs, time_);
}

void PlayerMachine::OutPort(std::uint16_t port, std::uint8_t value, std::uint64_t now) {
  // The order of libgme's Ay_Emu: the beeper first, then the Spectrum's AY ports, then the CPC's.
  if ((port & 0xFF) == 0xFE && !chip_.cpcMode) {
    const std::uint8_t level = value & 0x10;
    if (level != chip_.beeper) {
      chip_.beeper = level;
      chip_.spectrumMode = true;
      tracker_.BeeperEdge(static_cast<std::uint32_t>(now - frameStart_));
      stream_.BeeperEdge();
    }
    return;
  }
  if (!chip_.cpcMode) {
    switch (port & 0xFEFF) {
      case 0xFEFD:
        chip_.spectrumMode = true;
        chip_.selected = value & 0x0F;
        return;
      case 0xBEFD:
        chip_.spectrumMode = true;
        WriteRegister(chip_.selected, value, now);
        return;
    }
  }
  if (chip_.spectrumMode) return;
  switch (port >> 8) {
    case 0xF6:
      if ((value & 0xC0) == 0xC0) {
        chip_.selected = chip_.cpcLatch & 0x0F;
      } else if ((value & 0xC0) == 0x80) {
        WriteRegister(chip_.selected, chip_.cpcLatch, now);
      } else {
        return;  // an inactive strobe: no access, and the mode stays as it is
      }
      chip_.cpcMode = true;
      return;
    case 0xF4:
      chip_.cpcLatch = value;
      chip_.cpcMode = true;
      return;
  }
}

void PlayerMachine::WriteRegister(int reg, std::uint8_t value, std::uint64_t now) {
  // Only a change, or a write to the envelope's shape (a restart), can change what is heard.
  const bool heard = chip_.regs[static_cast<std::size_t>(reg)] != value || reg == 13;
  chip_.regs[static_cast<std::size_t>(reg)] = value;
  tracker_.Written(chip_.regs, reg, now);
  if (heard) stream_.Written(chip_.regs, reg, now);
}

}  // namespace kestrune::length
