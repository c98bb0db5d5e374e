// The small Z80 routines a rip adds around the game's play routine: an init that puts the AY's
// registers as they stood at the first call, and an interrupt routine that sets the registers the
// play routine was always entered with and calls it as often in each frame as the game did.
#ifndef KESTRUNE_RIP_STUB_CODE_H_
#define KESTRUNE_RIP_STUB_CODE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "machine/sound_tracker.h"

namespace kestrune::rip {

// A register pair the stub sets before each call: its index in snapshot::Registers (0 AF to
// 9 IY) and its value.
struct SetRegister {
  std::size_t index = 0;
  std::uint16_t value = 0;
};

struct StubRequest {
  std::uint16_t play = 0;
  length::AyRegisters ay{};
  std::uint8_t aySelected = 0;
  std::vector<SetRegister> registers;
  // The calls in each frame, repeating: {1} at 50 Hz, {1, 0} at 25 Hz, {2} twice a frame.
  std::vector<std::uint8_t> callsPerFrame;
  // The game's routine that starts song A, and the songs: the init of song k then sets the AY
  // and jumps to it with A = k. None: the one init sets the AY and returns.
  std::optional<std::uint16_t> songInit;
  std::uint32_t songs = 1;
};

// The most songs a stub starts (each init entry reaches the common part with a JR).
inline constexpr std::uint32_t kMaxSongs = 32;

struct Stub {
  std::string bytes;                 // loaded at the address it was made for
  std::vector<std::uint16_t> inits;  // its entry points: each song's init ...
  std::uint16_t interrupt = 0;       // ... and the interrupt routine of them all
};

// The stub's bytes for load address `at`; its length does not depend on `at`.
Stub MakeStub(const StubRequest& request, std::uint16_t at);

// "AF", "BC", ..., "IY" for the indexes of SetRegister.
const char* RegisterName(std::size_t index);

}  // namespace kestrune::rip

#endif  // KESTRUNE_RIP_STUB_CODE_H_
