/*
 * Works out which routine plays the music by following the machine's callbacks. Stepping notes PC
 * and SP before an instruction, so the memory, port and ROM callbacks can tell where they came
 * from, and Stepped and InterruptTaken then bring the call stack up to date. AY writes narrow a
 * frame's shared call chain, which EndFrame files away; Finish lets each filed chain vote for one
 * routine.
 */
#include "rip/play_finder.h"

#include <algorithm>

namespace kestrune::rip {

namespace {

constexpr std::size_t kMaxRomEntries = 8;
constexpr std::uint16_t kScreenEnd = 0x5B00;

}  // namespace

// With SP at #5000 a push writes #4FFF and #4FFE, distances 1 and 2, and is let through. An
// address above SP wraps to a large distance and so counts as drawing.
void PlayFinder::Written(std::uint16_t address, std::uint32_t) {
  // A write to the screen that is no push onto a stack there.
  if (address >= 0x4000 && address<kScreenEnd&& static_cast<std::uint16_t>(sp_ - address)> 2) {
    MarkImpure();
  }
}

// Marks the whole chain of callers, by entry address and for good. Finish alone reads the marks,
// so they also rule a routine out of frames filed earlier. The version check spares repeated
// inserts while the stack stands still.
void PlayFinder::MarkImpure() {
  if (markedVersion_ == stackVersion_) return;
  markedVersion_ = stackVersion_;
  for (const CallFrame& frame : stack_.frames()) impure_.insert(frame.entry);
}

void PlayFinder::AyWritten(int, std::uint8_t) {
  ++finding_.ayWrites;
  std::vector<Candidate> now;
  for (const CallFrame& frame : stack_.frames()) {
    now.push_back({frame.entry, frame.interrupt, frame.caller});
  }
  // A flag of its own is needed because common_ may be empty after a write outside any known call,
  // and a later write must not fill it again.
  if (!frameHasAy_) {
    common_ = std::move(now);
    frameHasAy_ = true;
    return;
  }
  // Keeps the common outer part of both chains: #8000, #8100, #8200 against #8000, #8100, #8300
  // leaves #8000, #8100.
  std::size_t same = 0;
  while (same < common_.size() && same < now.size() && common_[same].entry == now[same].entry) {
    ++same;
  }
  common_.resize(same);
}

void PlayFinder::BeeperEdge() {
  ++finding_.beeperEdges;
  frameHasBeeper_ = true;
  if (!finding_.firstBeeperPc) finding_.firstBeeperPc = pc_;
}

void PlayFinder::RomEntered(std::uint16_t address) {
  if (finding_.romEntries.size() >= kMaxRomEntries) return;
  for (const RomEntry& seen : finding_.romEntries) {
    if (seen.address == address) return;
  }
  // When pc_ is already the ROM address, the instruction that led there is the one before it.
  finding_.romEntries.push_back({address, pc_ == address ? previousPc_ : pc_});
}

void PlayFinder::Stepping(std::uint16_t pc, std::uint16_t sp) {
  pc_ = pc;
  sp_ = sp;
}

void PlayFinder::Stepped(std::uint16_t pc, std::uint8_t opcode, std::uint16_t sp) {
  previousPc_ = pc;
  const auto next = machine_.Peek(static_cast<std::uint16_t>(pc + 1));
  if (stack_.Stepped(pc, opcode, next, sp, machine_.Pc(), machine_.Sp())) {
    ++stackVersion_;
  }
}

void PlayFinder::InterruptTaken() {
  const std::uint16_t sp = machine_.Sp();
  // The interrupted PC is on top of the stack, low byte first: #34 then #12 gives #1234.
  const std::uint16_t interrupted = static_cast<std::uint16_t>(
      machine_.Peek(sp) | machine_.Peek(static_cast<std::uint16_t>(sp + 1)) << 8);
  stack_.Interrupted(interrupted, machine_.Pc(), sp);
  ++stackVersion_;
}

void PlayFinder::EndFrame() {
  if (frameHasAy_) {
    ++finding_.framesWithAy;
    // An empty chain is filed too; it counts as a frame with AY writes but casts no vote.
    frames_.push_back(common_);
  }
  if (frameHasBeeper_) ++finding_.framesWithBeeper;
  frameHasAy_ = false;
  frameHasBeeper_ = false;
  common_.clear();
}

PlayFinding PlayFinder::Finish() const {
  PlayFinding finding = finding_;
  // Each frame names the outermost routine of the game's calls that does no game's work (the
  // interrupt handler itself when the writes lie in no call of it).
  std::map<std::uint16_t, std::uint32_t> votes;
  std::map<std::uint16_t, Candidate> firstOf;
  for (const auto& common : frames_) {
    const Candidate* chosen = nullptr;
    // Goes from the outermost routine inwards. A handler is only held in reserve: with an impure
    // #8000, handler #9000 and then #A000, the choice is #A000.
    for (const Candidate& candidate : common) {
      if (impure_.count(candidate.entry) != 0) continue;
      if (candidate.interrupt) {
        if (chosen == nullptr) chosen = &candidate;
        continue;
      }
      if (chosen == nullptr || chosen->interrupt) chosen = &candidate;
      break;
    }
    if (chosen == nullptr) continue;
    ++votes[chosen->entry];
    firstOf.emplace(chosen->entry, *chosen);
  }
  if (votes.empty()) return finding;
  // On equal votes the lowest address wins, as the map is in address order and max_element returns
  // the first maximum.
  const auto best = std::max_element(
      votes.begin(), votes.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  finding.entry = best->first;
  finding.viaInterrupt = firstOf.at(best->first).interrupt;
  finding.caller = firstOf.at(best->first).caller;
  finding.framesAgreeing = best->second;
  for (const auto& [entry, count] : votes) {
    if (entry != best->first) finding.otherEntries[entry] = count;
  }
  return finding;
}

}  // namespace kestrune::rip
