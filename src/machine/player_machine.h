// The machine a song runs on, set up and clocked as libgme does it: 64 KiB of memory, a Z80
// (libz80ex), the AY chip and the beeper seen through their ports, one interrupt a frame.
// MACHINE.md beside this file says how and why.
#ifndef KESTRUNE_MACHINE_PLAYER_MACHINE_H_
#define KESTRUNE_MACHINE_PLAYER_MACHINE_H_

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "machine/machine_song.h"
#include "machine/set_up.h"
#include "machine/sound_stream.h"
#include "machine/sound_tracker.h"
#include "machine/state_hash.h"

namespace kestrune::length {

// The CPU registers, indexed as libz80ex's Z80_REG_T: AF, BC, DE, HL, AF', BC', DE', HL', IX, IY,
// PC, SP, I, R (its low 7 bits), R7 (bit 7 of R), IM, IFF1, IFF2.
inline constexpr std::size_t kRegisterCount = 18;
enum RegisterIndex : std::size_t { kPc = 10, kSp = 11, kR = 13, kIm = 15, kIff1 = 16 };
using CpuRegisters = std::array<std::uint16_t, kRegisterCount>;

// The sound chip and port decoding: libgme's Ay_Apu registers and Ay_Emu's port state.
struct ChipState {
  AyRegisters regs = PowerOnRegisters();
  std::uint8_t selected = 0;  // the register the next data write goes to
  std::uint8_t cpcLatch = 0;  // the byte last written to port 0xF4xx
  std::uint8_t beeper = 0;    // bit 4 of the last beeper write
  bool spectrumMode = false;  // a Spectrum port was used: the CPC ports are ignored
  bool cpcMode = false;       // a CPC port was used: Spectrum ports ignored, CPC clock
  bool operator==(const ChipState&) const = default;
};

// Everything but memory that decides what the machine does after a frame boundary.
struct BoundaryState {
  CpuRegisters cpu{};
  ChipState chip;
  std::uint32_t overshoot = 0;  // T-states from the boundary to the end of the interrupt's entry
  bool halted = false;
  // The CPU was waiting in a HALT when the boundary came. Its overshoot is then only the phase of
  // the HALT's 4-T-state steps: the program cannot see it, and it moves the next frame by at most
  // 3 T-states.
  bool waited = false;
  bool operator==(const BoundaryState&) const = default;
};

// Whether the machine does the same from `a` as from `b`: equal but for the overshoot when both
// waited in a HALT, and, unless `compareR`, for R.
bool SameFuture(BoundaryState a, BoundaryState b, bool compareR);

// How a frame ended.
struct FrameEnd {
  bool interruptTaken = false;
  // The CPU is halted with interrupts disabled: it never runs again.
  bool stopped = false;
  // The boundary found interrupts disabled and the PC in filler: bytes that no block, no
  // start-up code and no write of the program put there.
  bool runaway = false;
};

class PlayerMachine {
 public:
  // Sets the machine up for `song` as libgme's start_track does. `frameTstates` is the frame
  // length while the song is not a CPC song.
  PlayerMachine(const SongImage& song, std::uint32_t frameTstates);
  ~PlayerMachine();
  PlayerMachine(const PlayerMachine&) = delete;
  PlayerMachine& operator=(const PlayerMachine&) = delete;

  // Runs to the next frame boundary and takes the interrupt there if interrupts are enabled (an
  // interrupt that finds them disabled is lost, as in libgme). A HALT is not stepped through
  // T-state by T-state: the time it waits is added at once, and R advanced by as much.
  FrameEnd RunFrame();

  // The state at the last boundary. When the CPU has stopped, R and the overshoot are given as
  // 0: nothing can ever read them again.
  BoundaryState Boundary() const;
  // The same without the CPU's registers (all 0 but IFF1, and that only when the CPU is halted):
  // what the loop search hashes every frame, at the cost of two calls into libz80ex rather than
  // twenty.
  BoundaryState BoundaryWithoutRegisters() const;
  const std::uint8_t* memory() const { return memory_->bytes.data(); }
  // The pages the program wrote since the last ClearWrittenPages, each once.
  std::span<const std::uint16_t> writtenPages() const {
    return {writtenList_.data(), writtenCount_};
  }
  void ClearWrittenPages();
  // The sound of the frame that RunFrame just ran.
  const FrameSound& lastSound() const { return lastSound_; }
  // What a listener hears of that frame (SoundStream).
  const HeardFrame& lastHeard() const { return lastHeard_; }
  std::uint64_t tstates() const { return time_ - startTime_; }
  // How many times the program has run LD A,R, the one instruction through which R decides
  // anything: while it does not run, R is left out of the state that the loop search compares.
  std::uint64_t rReads() const { return memory_->rReads; }
  std::uint32_t frameLength() const;

  // Puts the machine into a state that Boundary() and memory() gave at a frame boundary, with
  // everything else as after that boundary's interrupt. REQUIRES: !state.halted (a stopped
  // machine is never restored: it has nothing left to run).
  void Restore(const BoundaryState& state, const std::uint8_t* memory);
  // The same with the memory as set up (`setUp`: the pages of the song this machine was set up
  // for), copying back only the pages that it has changed since: those it wrote and those put in
  // by RestorePage.
  void RestoreOverSetUp(const BoundaryState& state, SetUpPages& setUp);
  // Then puts kPageSize bytes into page `page`, as they were at that boundary.
  void RestorePage(std::size_t page, const std::uint8_t* bytes);
  // The pages the program has ever written: outside them, memory is as set up (unless restored).
  const PageFlags& everWritten() const { return everWritten_; }

 private:
  struct Callbacks;
  // Everything of Restore but the memory.
  void RestoreRegisters(const BoundaryState& state);
  void StepInstruction();
  void SkipHalt(std::uint64_t boundary);
  void OutPort(std::uint16_t port, std::uint8_t value, std::uint64_t now);
  void WriteRegister(int reg, std::uint8_t value, std::uint64_t now);
  std::uint16_t Reg(std::size_t index) const;
  bool InFiller(std::uint16_t address) const;
  // Marks `length` bytes from `first` as placed, a word of 64 at a time.
  void MarkPlaced(std::size_t first, std::size_t length);

  // What the CPU's read callback needs, on its own: it runs for every byte the program reads, and
  // reaches the bytes straight from the pointer it is given, not through the machine.
  struct Memory {
    std::array<std::uint8_t, kMemorySize> bytes;  // first, so that a Memory* is one to them
    std::uint64_t rReads = 0;
  };
  std::uint8_t* writableMemory() { return memory_->bytes.data(); }

  std::unique_ptr<Memory> memory_;  // every byte set by the set-up
  void* cpu_ = nullptr;             // the libz80ex context, kept out of this header
  std::uint32_t spectrumFrame_;
  ChipState chip_;
  SoundTracker tracker_;
  FrameSound lastSound_;
  SoundStream stream_;
  HeardFrame lastHeard_;
  std::uint64_t time_ = 0;
  std::uint64_t startTime_ = 0;
  bool waited_ = false;
  std::uint64_t frameStart_ = 0;
  std::uint64_t nextBoundary_ = 0;
  PageFlags written_{};  // the pages in writtenList_
  std::array<std::uint16_t, kPageCount> writtenList_{};
  std::size_t writtenCount_ = 0;
  PageFlags everWritten_{};
  PageFlags restored_{};  // pages put in by RestorePage since the last RestoreOverSetUp
  // The bytes put there by a block or the start-up code, a bit each (bit i % 64 of word i / 64).
  std::array<std::uint64_t, kMemorySize / 64> placed_{};
};

}  // namespace kestrune::length

#endif  // KESTRUNE_MACHINE_PLAYER_MACHINE_H_
