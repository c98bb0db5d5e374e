// Finds the music's play routine: the routine that every frame's AY writes happen within, the
// same entry every frame. Told every instruction of the tracing window (it is the machine's
// observer), it keeps for each frame the routines that all the frame's AY writes lie inside.
#ifndef KESTRUNE_RIP_PLAY_FINDER_H_
#define KESTRUNE_RIP_PLAY_FINDER_H_

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "rip/call_stack.h"
#include "rip/game_machine.h"

namespace kestrune::rip {

struct RomEntry {
  std::uint16_t address = 0;  // where the code entered the ROM
  std::uint16_t from = 0;     // the instruction that went there
};

struct PlayFinding {
  std::optional<std::uint16_t> entry;  // the play routine, when one was found
  bool viaInterrupt = false;           // it is the interrupt handler itself
  std::uint16_t caller = 0;            // where it was called from (the first time)
  std::uint32_t framesWithAy = 0;      // frames in which the AY was written
  std::uint32_t framesAgreeing = 0;    // of those, the frames whose writes lie within `entry`
  std::uint64_t ayWrites = 0;
  std::uint64_t beeperEdges = 0;
  std::uint32_t framesWithBeeper = 0;
  std::optional<std::uint16_t> firstBeeperPc;
  std::vector<RomEntry> romEntries;  // the first few distinct entries into an absent ROM
  // Other routines the frames' writes lie within, with the frames for each.
  std::map<std::uint16_t, std::uint32_t> otherEntries;
};

class PlayFinder : public GameObserver {
 public:
  explicit PlayFinder(GameMachine& machine) : machine_(machine) {}

  void Written(std::uint16_t address, std::uint32_t physical) override;
  void AyWritten(int reg, std::uint8_t value) override;
  void BeeperEdge() override;
  void KeyboardRead() override { MarkImpure(); }
  void RomEntered(std::uint16_t address) override;
  void Stepping(std::uint16_t pc, std::uint16_t sp) override;
  void Stepped(std::uint16_t pc, std::uint8_t opcode, std::uint16_t sp) override;
  void InterruptTaken() override;

  // Call after each frame the machine ran.
  void EndFrame();
  PlayFinding Finish() const;

 private:
  void MarkImpure();
  struct Candidate {
    std::uint16_t entry;
    bool interrupt;
    std::uint16_t caller;
  };
  GameMachine& machine_;
  CallStack stack_;
  std::uint16_t pc_ = 0;
  std::uint16_t previousPc_ = 0;  // of the instruction that ran last
  std::uint16_t sp_ = 0;
  // The routines (outermost first) that all of this frame's AY writes lie within, so far.
  std::vector<Candidate> common_;
  bool frameHasAy_ = false;
  bool frameHasBeeper_ = false;
  std::vector<std::vector<Candidate>> frames_;  // common_ of each frame with AY writes
  std::uint64_t stackVersion_ = 1;              // changes whenever the stack does
  std::uint64_t markedVersion_ = 0;             // the stack's version MarkImpure last saw
  std::set<std::uint16_t> impure_;              // entries of routines seen doing a game's work
  PlayFinding finding_;
};

}  // namespace kestrune::rip

#endif  // KESTRUNE_RIP_PLAY_FINDER_H_
