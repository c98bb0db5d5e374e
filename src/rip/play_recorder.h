// Follows the play routine through a run of the game: when it is entered, the registers it is
// entered with, every byte it fetches, reads or writes (its stack apart) and when first, the banks
// those bytes lie in, the memory and the AY as they are at its first call; and what the rest of
// the game does to them: its writes into the player's bytes and its own AY writes.
#ifndef KESTRUNE_RIP_PLAY_RECORDER_H_
#define KESTRUNE_RIP_PLAY_RECORDER_H_

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "rip/call_stack.h"
#include "rip/game_machine.h"
#include "rip/play_finder.h"

namespace kestrune::rip {

inline constexpr std::uint32_t kNever = 0xFFFFFFFF;

struct OutsideWrite {
  std::uint16_t pc = 0;
  std::uint32_t frame = kNever;  // the first frame of the run it happened in
};

struct RecordedPlay {
  std::optional<std::uint32_t> firstCallFrame;  // frame of the run of the first call
  // Calls in each frame from the first call's on.
  std::vector<std::uint8_t> callsPerFrame;
  // The registers at each entry, and whether each kept one value at every entry.
  snapshot::Registers entryRegisters{};
  std::array<bool, 18> constantRegister{};
  std::uint16_t entrySp = 0;     // SP at the first entry (pointing at the return address)
  std::uint16_t stackDepth = 0;  // the most bytes it used below its return address
  // All physical bytes, at the first entry (with a SongStart: when the song's routine was called).
  std::vector<std::uint8_t> memoryAtFirstCall;
  length::AyRegisters ayAtFirstCall{};
  std::uint8_t aySelectedAtFirstCall = 0;
  // Per physical byte: the first frame (counted from the first call's frame) the routine used
  // it in, or kNever.
  std::vector<std::uint32_t> firstUse;
  // The frames (counted so, rising) in which the routine used a byte for the first time.
  std::vector<std::uint32_t> framesWithNewBytes;
  // Per address slot (#0000, #4000, #8000, #C000): the 16K pages (banks 0-7, ROMs 8-11) seen there
  // by the routine, as bits.
  std::array<std::uint16_t, 4> slotPages{};
  std::optional<RomEntry> romEntry;  // the routine entered the absent ROM
  // Per physical byte: the game's first write to it outside the routine, after the first call.
  std::vector<OutsideWrite> outsideWrites;
  // The game's first AY write outside the routine after the first call, and their number.
  std::optional<OutsideWrite> outsideAyWrite;
  int outsideAyRegister = 0;
  std::uint64_t outsideAyWrites = 0;
  // The sound of each frame from the first call's frame on.
  std::vector<GameFrameSound> sounds;
};

// A song's start: the game's routine called with A = song once the play routine has returned for
// the first time; from then on the recording is of that song.
struct SongStart {
  std::uint16_t routine = 0;
  std::uint8_t song = 0;
};

class PlayRecorder : public GameObserver {
 public:
  PlayRecorder(GameMachine& machine, std::uint16_t entry,
               std::optional<SongStart> start = std::nullopt);

  void Fetched(std::uint16_t address, std::uint32_t physical) override;
  void Read(std::uint16_t address, std::uint32_t physical) override;
  void Written(std::uint16_t address, std::uint32_t physical) override;
  void AyWritten(int reg, std::uint8_t value) override;
  void RomEntered(std::uint16_t address) override;
  void Stepping(std::uint16_t pc, std::uint16_t sp) override;
  void Stepped(std::uint16_t pc, std::uint8_t opcode, std::uint16_t sp) override;
  void InterruptTaken() override;

  // Call after each frame the machine ran.
  void EndFrame();
  const RecordedPlay& recorded() const { return play_; }

 private:
  void Entered();
  void StartSong();
  void Update();
  void Use(std::uint16_t address, std::uint32_t physical);

  GameMachine& machine_;
  std::uint16_t entry_;
  CallStack stack_;
  std::uint32_t frame_ = 0;  // of the run
  std::uint16_t pc_ = 0;
  std::uint16_t previousPc_ = 0;  // of the instruction that ran last
  std::uint16_t sp_ = 0;
  std::optional<SongStart> start_;
  bool started_ = false;      // the song's routine was called (or none is to be)
  int startDepth_ = -1;       // its frame in stack_, while inside it
  int playDepth_ = -1;        // the routine's frame in stack_, when inside it
  bool inPlay_ = false;       // inside it, and not in an interrupt taken within it
  std::uint16_t callSp_ = 0;  // the current call's SP at entry
  std::uint8_t callsThisFrame_ = 0;
  bool newBytes_ = false;  // the routine used a byte for the first time in this frame
  RecordedPlay play_;
};

}  // namespace kestrune::rip

#endif  // KESTRUNE_RIP_PLAY_RECORDER_H_
