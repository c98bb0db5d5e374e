// The machine a snapshot describes, run from the snapshot's moment: its frame length, its
// interrupt mode and vector, 128K and +3 paging, the AY's ports and the beeper. No ROM comes with
// it: without one an IM 1 interrupt returns at once (EI; RET) and any other entry into the ROM
// runs a RET there and is told to the observer. Contended memory is not modelled: frames are
// compared by what reaches the sound chip, not by when within the frame.
#ifndef KESTRUNE_RIP_GAME_MACHINE_H_
#define KESTRUNE_RIP_GAME_MACHINE_H_

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "machine/sound_tracker.h"
#include "snapshot/snapshot.h"

namespace kestrune::rip {

// Where a byte lives whatever is paged in: RAM bank b's byte o is b * 16384 + o, ROM r's byte
// o is kRomBase + r * 16384 + o.
inline constexpr std::uint32_t kRomBase = 8 * 16384;
inline constexpr std::uint32_t kPhysicalSize = kRomBase + 4 * 16384;

// What the tracers are told while the machine runs. Every call has a default that does nothing.
class GameObserver {
 public:
  virtual ~GameObserver() = default;
  // An opcode fetch, a data read and a write by the CPU at `address`, byte `physical`.
  virtual void Fetched(std::uint16_t /*address*/, std::uint32_t /*physical*/) {}
  virtual void Read(std::uint16_t /*address*/, std::uint32_t /*physical*/) {}
  virtual void Written(std::uint16_t /*address*/, std::uint32_t /*physical*/) {}
  virtual void AyWritten(int /*reg*/, std::uint8_t /*value*/) {}
  virtual void BeeperEdge() {}
  virtual void KeyboardRead() {}
  // Code without a ROM image fetched an opcode in the ROM at `address`.
  virtual void RomEntered(std::uint16_t /*address*/) {}
  // An instruction at `pc` whose first byte is `opcode` ran, with SP `sp` before it.
  virtual void Stepped(std::uint16_t /*pc*/, std::uint8_t /*opcode*/, std::uint16_t /*sp*/) {}
  // About to run an instruction at `pc` with SP `sp`.
  virtual void Stepping(std::uint16_t /*pc*/, std::uint16_t /*sp*/) {}
  virtual void InterruptTaken() {}
};

struct GameFrameSound {
  std::uint64_t hash = 0;      // of the AY writes and registers (length::SoundTracker)
  length::AyRegisters regs{};  // at the end of the frame
};

class GameMachine {
 public:
  // `rom` is a ROM image the user has (16K, 32K for 128K machines, 64K for the +2A/+3) or empty.
  GameMachine(const snapshot::Snapshot& snap, std::vector<std::uint8_t> rom);
  ~GameMachine();
  GameMachine(const GameMachine&) = delete;
  GameMachine& operator=(const GameMachine&) = delete;

  void SetObserver(GameObserver* observer) { observer_ = observer; }
  // Runs to the next frame boundary (the first frame starts at the snapshot's moment) and takes
  // the interrupt there when interrupts are enabled.
  void RunFrame();
  const GameFrameSound& lastSound() const { return lastSound_; }
  // Between two instructions: calls `routine` with A = `a`, as a CALL at the current PC would,
  // so that the program goes on where it was once the routine returns.
  void InjectCall(std::uint16_t routine, std::uint8_t a);
  std::uint64_t framesRun() const { return frames_; }

  std::uint16_t Pc() const;
  std::uint16_t Sp() const;
  snapshot::Registers CpuRegisters() const;
  const length::AyRegisters& ay() const { return ay_; }
  std::uint8_t aySelected() const { return selected_; }
  std::uint8_t Peek(std::uint16_t address) const;
  std::uint32_t PhysicalOf(std::uint16_t address) const {
    return slot_[address >> 14] + (address & 0x3FFFu);
  }
  // The whole of RAM and ROM, indexed by physical byte.
  const std::vector<std::uint8_t>& physical() const { return memory_; }
  bool hasRom() const { return hasRom_; }

 private:
  struct Callbacks;
  void Page();
  void Out(std::uint16_t port, std::uint8_t value, std::uint64_t now);
  std::uint8_t In(std::uint16_t port);
  void StepInstruction();

  std::vector<std::uint8_t> memory_;
  std::array<std::uint32_t, 4> slot_{};
  bool hasRom_ = false;
  bool pages128_;
  bool pagesPlus3_;
  bool hasAy_;
  std::uint8_t port7ffd_;
  std::uint8_t port1ffd_;
  std::uint8_t beeper_;
  length::AyRegisters ay_{};
  std::uint8_t selected_ = 0;
  length::SoundTracker tracker_;
  GameFrameSound lastSound_;
  void* cpu_ = nullptr;
  GameObserver* observer_ = nullptr;
  std::uint32_t frameTstates_;
  std::uint64_t time_ = 0;
  std::uint64_t frameStart_ = 0;
  std::uint64_t frames_ = 0;
};

}  // namespace kestrune::rip

#endif  // KESTRUNE_RIP_GAME_MACHINE_H_
