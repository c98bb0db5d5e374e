/*
 * Runs a Spectrum snapshot on the z80ex CPU one frame at a time and reports to an optional
 * observer what the program touches. The CPU reaches memory and ports through Callbacks;
 * PhysicalOf turns an address into an offset in memory_, where the RAM banks come first and the
 * ROMs start at kRomBase. Out changes the paging ports, and Page then rebuilds slot_ from them.
 * RunFrame steps instructions up to the frame boundary, takes the frame's sound from the tracker
 * and then offers the interrupt. All times are T-states on the one clock time_.
 */
#include "rip/game_machine.h"

#include <z80ex/z80ex.h>

#include <algorithm>

namespace kestrune::rip {

namespace {

constexpr std::uint32_t kBank = 16384;
constexpr std::uint8_t kEi = 0xFB;
constexpr std::uint8_t kRet = 0xC9;
constexpr std::uint16_t kImOneEntry = 0x0038;
// A prefix chain is finished before an interrupt; memory full of prefixes would never finish.
constexpr int kPrefixStepLimit = 1 << 16;
// The interrupt signal lasts 32 T-states: an EI just before the boundary still lets it in.
constexpr std::uint64_t kInterruptLength = 32;
constexpr std::uint64_t kHaltStep = 4;

Z80EX_CONTEXT* Cpu(void* cpu) { return static_cast<Z80EX_CONTEXT*>(cpu); }

}  // namespace

// The functions z80ex calls during a step; `self` is the GameMachine handed to z80ex_create.
struct GameMachine::Callbacks {
  static Z80EX_BYTE Read(Z80EX_CONTEXT*, Z80EX_WORD address, int m1, void* self) {
    GameMachine& m = *static_cast<GameMachine*>(self);
    const std::uint32_t physical = m.PhysicalOf(address);
    // With no ROM image, an opcode fetch from ROM gives RET, so a call into it comes straight
    // back. At 0x0038 it gives EI and at 0x0039 RET, so an IM 1 interrupt returns with interrupts
    // on again. Other reads give 0xFF.
    if (physical >= kRomBase && !m.hasRom_) {
      if (m1 == 0) {
        if (m.observer_ != nullptr) m.observer_->Read(address, physical);
        return 0xFF;
      }
      if (m.observer_ != nullptr) {
        m.observer_->Fetched(address, physical);
        if (address != kImOneEntry && address != kImOneEntry + 1) m.observer_->RomEntered(address);
      }
      return address == kImOneEntry ? kEi : kRet;
    }
    if (m.observer_ != nullptr) {
      if (m1 != 0) {
        m.observer_->Fetched(address, physical);
      } else {
        m.observer_->Read(address, physical);
      }
    }
    return m.memory_[physical];
  }
  static void Write(Z80EX_CONTEXT*, Z80EX_WORD address, Z80EX_BYTE value, void* self) {
    GameMachine& m = *static_cast<GameMachine*>(self);
    const std::uint32_t physical = m.PhysicalOf(address);
    // Writes to ROM are dropped before the observer hears of them.
    if (physical >= kRomBase) return;
    m.memory_[physical] = value;
    if (m.observer_ != nullptr) m.observer_->Written(address, physical);
  }
  static Z80EX_BYTE In(Z80EX_CONTEXT*, Z80EX_WORD port, void* self) {
    return static_cast<GameMachine*>(self)->In(port);
  }
  static void Out(Z80EX_CONTEXT* cpu, Z80EX_WORD port, Z80EX_BYTE value, void* self) {
    GameMachine& m = *static_cast<GameMachine*>(self);
    // time_ moves on only after a step returns, so the T-states already spent inside the
    // instruction are added here.
    m.Out(port, value, m.time_ + static_cast<unsigned>(z80ex_op_tstate(cpu)));
  }
  // Nothing drives the data bus during the acknowledge: it floats high.
  static Z80EX_BYTE InterruptVector(Z80EX_CONTEXT*, void*) { return 0xFF; }
};

GameMachine::GameMachine(const snapshot::Snapshot& snap, std::vector<std::uint8_t> rom)
    : memory_(kPhysicalSize, 0xFF),
      pages128_(snap.pages128),
      pagesPlus3_(snap.pagesPlus3),
      hasAy_(snap.hasAy),
      port7ffd_(snap.port7ffd),
      port1ffd_(snap.port1ffd),
      beeper_(snap.border & 0x10),
      frameTstates_(snap.frameTstates) {
  std::fill(memory_.begin(), memory_.begin() + kRomBase, 0);
  for (std::size_t bank = 0; bank < snapshot::kBankCount; ++bank) {
    const auto& bytes = snap.ram[bank];
    std::copy(bytes.begin(), bytes.end(), memory_.begin() + static_cast<long>(bank * kBank));
  }
  if (!rom.empty()) {
    hasRom_ = true;
    // At most four ROMs of 16 KiB are taken; a shorter image leaves the rest at 0xFF.
    const std::size_t length = std::min<std::size_t>(rom.size(), 4 * kBank);
    std::copy_n(rom.begin(), length, memory_.begin() + kRomBase);
  }
  for (std::size_t i = 0; i < 16; ++i) ay_[i] = snap.ay[i];
  selected_ = snap.aySelected;
  // slot_ must be set before Peek below, which maps its address through it.
  Page();
  cpu_ = z80ex_create(&Callbacks::Read, this, &Callbacks::Write, this, &Callbacks::In, this,
                      &Callbacks::Out, this, &Callbacks::InterruptVector, this);
  // The registers are in the order of Z80_REG_T, where index 10 is the PC. Moving it back onto the
  // HALT makes the CPU execute it and halt again.
  snapshot::Registers regs = snap.registers;
  // A CPU halted in the snapshot stands on its HALT, or just after it in some formats.
  if (snap.halted && Peek(regs[10]) != 0x76 &&
      Peek(static_cast<std::uint16_t>(regs[10] - 1)) == 0x76) {
    regs[10] = static_cast<std::uint16_t>(regs[10] - 1);
  }
  for (std::size_t i = 0; i < regs.size(); ++i) {
    z80ex_set_reg(Cpu(cpu_), static_cast<Z80_REG_T>(i), regs[i]);
  }
  time_ = snap.tstates;
  tracker_.Reset(ay_, time_);
}

GameMachine::~GameMachine() { z80ex_destroy(Cpu(cpu_)); }

void GameMachine::Page() {
  const std::uint32_t rom128 = (port7ffd_ >> 4) & 1;
  const std::uint32_t ram = port7ffd_ & 7;
  if (!pages128_) {
    slot_ = {kRomBase, 5 * kBank, 2 * kBank, 0};
    return;
  }
  if (pagesPlus3_ && (port1ffd_ & 1) != 0) {
    // Bits 1 and 2 of port1ffd_ pick the row, and RAM then fills all four slots: a value of 5
    // gives row 2, banks 4, 5, 6 and 3.
    static constexpr std::uint8_t kSpecial[4][4] = {
        {0, 1, 2, 3}, {4, 5, 6, 7}, {4, 5, 6, 3}, {4, 7, 6, 3}};
    const auto& banks = kSpecial[(port1ffd_ >> 1) & 3];
    for (std::size_t i = 0; i < 4; ++i) slot_[i] = banks[i] * kBank;
    return;
  }
  // On the +3 the ROM number takes its high bit from bit 2 of port1ffd_: 0x04 there with 0x10 in
  // port7ffd_ selects ROM 3.
  const std::uint32_t rom = pagesPlus3_ ? (rom128 | ((port1ffd_ >> 1) & 2)) : rom128;
  slot_ = {kRomBase + rom * kBank, 5 * kBank, 2 * kBank, ram * kBank};
}

// Without a ROM image the ROM's pages hold 0xFF, what a data read of them gives.
std::uint8_t GameMachine::Peek(std::uint16_t address) const { return memory_[PhysicalOf(address)]; }

// Each device decodes only a few address lines, so one write can reach several of them and the
// tests are not exclusive.
void GameMachine::Out(std::uint16_t port, std::uint8_t value, std::uint64_t now) {
  if ((port & 1) == 0) {
    const std::uint8_t level = value & 0x10;
    if (level != beeper_) {
      beeper_ = level;
      if (observer_ != nullptr) observer_->BeeperEdge();
    }
  }
  // Bit 5 of port7ffd_ locks both paging ports. It is tested before the write, so the value that
  // sets the lock still takes effect.
  if (pages128_ && (port7ffd_ & 0x20) == 0) {
    // The +3 also looks at bit 14, which keeps 0x1FFD apart from 0x7FFD; the 128 answers to any
    // port with bits 15 and 1 clear.
    const bool memoryPort = pagesPlus3_ ? (port & 0xC002) == 0x4000 : (port & 0x8002) == 0;
    if (memoryPort) {
      port7ffd_ = value;
      Page();
    } else if (pagesPlus3_ && (port & 0xF002) == 0x1000) {
      port1ffd_ = value;
      Page();
    }
  }
  if (hasAy_ && (port & 0x8002) == 0x8000) {
    // Bit 14 tells the two AY ports apart: 0xFFFD selects a register, 0xBFFD writes to it.
    if ((port & 0x4000) != 0) {
      selected_ = value & 0x0F;
    } else {
      ay_[selected_] = value;
      tracker_.Written(ay_, selected_, now);
      if (observer_ != nullptr) observer_->AyWritten(selected_, value);
    }
  }
}

std::uint8_t GameMachine::In(std::uint16_t port) {
  if ((port & 1) == 0) {
    if (observer_ != nullptr) observer_->KeyboardRead();
    return 0xFF;  // no key pressed
  }
  if (hasAy_ && (port & 0xC002) == 0xC000) return ay_[selected_];
  return 0xFF;
}

// Acts as a CALL made between two instructions: the present PC is pushed, so the routine's RET
// resumes there. A is replaced and the flags are kept; no time passes, and the observer is not
// told of the pushed bytes.
void GameMachine::InjectCall(std::uint16_t routine, std::uint8_t a) {
  Z80EX_CONTEXT* const cpu = Cpu(cpu_);
  const std::uint16_t pc = Pc();
  const auto sp = static_cast<std::uint16_t>(Sp() - 2);
  for (std::uint16_t i = 0; i < 2; ++i) {
    const std::uint32_t physical = PhysicalOf(static_cast<std::uint16_t>(sp + i));
    // Low byte first, as the Z80 pushes: 0x8123 leaves 0x23 at SP and 0x81 above it.
    if (physical < kRomBase) memory_[physical] = static_cast<std::uint8_t>(pc >> (8 * i));
  }
  z80ex_set_reg(cpu, regSP, sp);
  z80ex_set_reg(cpu, regPC, routine);
  const std::uint16_t af = z80ex_get_reg(cpu, regAF);
  z80ex_set_reg(cpu, regAF, static_cast<std::uint16_t>(a << 8 | (af & 0xFF)));
}

std::uint16_t GameMachine::Pc() const { return z80ex_get_reg(Cpu(cpu_), regPC); }
std::uint16_t GameMachine::Sp() const { return z80ex_get_reg(Cpu(cpu_), regSP); }

snapshot::Registers GameMachine::CpuRegisters() const {
  snapshot::Registers regs{};
  for (std::size_t i = 0; i < regs.size(); ++i) {
    regs[i] = z80ex_get_reg(Cpu(cpu_), static_cast<Z80_REG_T>(i));
  }
  return regs;
}

void GameMachine::StepInstruction() {
  Z80EX_CONTEXT* const cpu = Cpu(cpu_);
  const std::uint16_t pc = Pc();
  const std::uint16_t sp = Sp();
  if (observer_ != nullptr) observer_->Stepping(pc, sp);
  // Read before the step, because the instruction may overwrite itself or page other memory in.
  const std::uint8_t opcode = Peek(pc);
  time_ += static_cast<unsigned>(z80ex_step(cpu));
  // z80ex_step stops after a prefix byte, and a non-zero op type says so; going on until it is
  // zero makes one whole instruction.
  for (int steps = 0; z80ex_last_op_type(cpu) != 0 && steps < kPrefixStepLimit; ++steps) {
    time_ += static_cast<unsigned>(z80ex_step(cpu));
  }
  if (observer_ != nullptr) observer_->Stepped(pc, opcode, sp);
}

void GameMachine::RunFrame() {
  Z80EX_CONTEXT* const cpu = Cpu(cpu_);
  // Counted from the last boundary and not from time_, so an instruction that overruns shortens
  // the next frame instead of shifting all later ones.
  const std::uint64_t boundary = frameStart_ + frameTstates_;
  while (time_ < boundary) {
    if (z80ex_doing_halt(cpu) != 0) {
      // A halted CPU only repeats 4 T-state steps, so they are skipped at once, rounded up: 10
      // T-states left make 3 steps, or 12. R advances by one for each, within its low 7 bits.
      const std::uint64_t steps = (boundary - time_ + kHaltStep - 1) / kHaltStep;
      time_ += steps * kHaltStep;
      const std::uint16_t r = z80ex_get_reg(cpu, regR);
      z80ex_set_reg(cpu, regR, static_cast<std::uint16_t>((r + steps) & 0x7F));
      break;
    }
    StepInstruction();
  }
  // The frame closes at the boundary even when time_ is past it, and before the interrupt, whose
  // sound belongs to the next frame.
  const GameFrameSound sound{tracker_.EndFrame(ay_, boundary).hash, ay_};
  lastSound_ = sound;
  frameStart_ = boundary;
  ++frames_;
  // With interrupts disabled, or once the signal has ended, this frame's interrupt is lost.
  // z80ex_int returns 0 when it is not accepted.
  while (z80ex_get_reg(cpu, regIFF1) != 0 && time_ < boundary + kInterruptLength) {
    const int taken = z80ex_int(cpu);
    if (taken != 0) {
      time_ += static_cast<unsigned>(taken);
      if (observer_ != nullptr) observer_->InterruptTaken();
      break;
    }
    StepInstruction();  // right after EI: one more instruction, then the interrupt
  }
}

}  // namespace kestrune::rip
