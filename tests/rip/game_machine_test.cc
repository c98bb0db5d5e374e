// The snapshot's machine on its own: where writes land under 128K and +3 paging, the absent ROM,
// the IM 2 vector and the AY's ports per model.
#include "rip/game_machine.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestrune::rip {
namespace {

using snapshot::Model;

// A machine of `model` whose code at `at` (in the bank the slot of `at` holds) is `code`,
// interrupts off.
snapshot::Snapshot Machine(Model model, std::uint16_t at, int bank,
                           const std::vector<std::uint8_t>& code) {
  snapshot::Snapshot snap;
  snap.model = model;
  snap.pages128 = model != Model::k48;
  snap.pagesPlus3 = model == Model::kPlus3;
  snap.hasAy = model != Model::k48;
  snap.frameTstates = 70908;
  for (int b = 0; b < 8; ++b) {
    if (snap.pages128 || b == 0 || b == 2 || b == 5)
      snap.ram[static_cast<std::size_t>(b)].assign(16384, 0);
  }
  auto& ram = snap.ram[static_cast<std::size_t>(bank)];
  std::copy(code.begin(), code.end(), ram.begin() + (at & 0x3FFF));
  snap.registers[10] = at;      // PC
  snap.registers[11] = 0x7F00;  // SP
  return snap;
}

TEST(GameMachine, WritesLandInThePagedBank) {
  // LD BC,#7FFD; LD A,3; OUT (C),A; LD A,#AA; LD (#C000),A; HALT
  const std::vector<std::uint8_t> code = {0x01, 0xFD, 0x7F, 0x3E, 0x03, 0xED, 0x79,
                                          0x3E, 0xAA, 0x32, 0x00, 0xC0, 0x76};
  GameMachine machine(Machine(Model::k128, 0x8000, 2, code), {});
  machine.RunFrame();
  EXPECT_EQ(machine.physical()[3 * 16384], 0xAA) << "bank 3, paged in at #C000";
  EXPECT_EQ(machine.physical()[0], 0x00) << "not bank 0";
  EXPECT_EQ(machine.PhysicalOf(0xC000), 3u * 16384);
}

TEST(GameMachine, PlusThreeRunsRamAtZeroInItsAllRamModes) {
  // At #0000 of bank 0 in mode 0 (banks 0 1 2 3): LD A,#55; LD (#C000),A; HALT
  snapshot::Snapshot snap = Machine(Model::kPlus3, 0x0000, 0, {0x3E, 0x55, 0x32, 0x00, 0xC0, 0x76});
  snap.port1ffd = 0x01;
  GameMachine machine(snap, {});
  machine.RunFrame();
  EXPECT_EQ(machine.physical()[3 * 16384], 0x55) << "the code at #0000 ran from RAM";
}

class Observed : public GameObserver {
 public:
  void RomEntered(std::uint16_t address) override { entries.push_back(address); }
  void AyWritten(int reg, std::uint8_t value) override { writes.push_back({reg, value}); }
  std::vector<std::uint16_t> entries;
  std::vector<std::pair<int, std::uint8_t>> writes;
};

TEST(GameMachine, AnImOneInterruptReturnsAtOnceWithoutARom) {
  // IM 1; EI; loop: HALT; LD A,(#9000); INC A; LD (#9000),A; JR loop: counts the interrupts.
  snapshot::Snapshot snap =
      Machine(Model::k48, 0x8000, 2,
              {0xED, 0x56, 0xFB, 0x76, 0x3A, 0x00, 0x90, 0x3C, 0x32, 0x00, 0x90, 0x18, 0xF6});
  GameMachine machine(snap, {});
  Observed seen;
  machine.SetObserver(&seen);
  for (int frame = 0; frame < 5; ++frame) machine.RunFrame();
  EXPECT_EQ(machine.physical()[2 * 16384 + 0x1000], 4) << "the HALT left after 4 interrupts";
  EXPECT_TRUE(seen.entries.empty()) << "#0038 is the interrupt's own, no entry to report";
}

TEST(GameMachine, TheAyAnswersOnlyWhereTheMachineHasOne) {
  // LD BC,#FFFD; LD A,7; OUT (C),A; LD B,#BF; LD A,#38; OUT (C),A; HALT
  const std::vector<std::uint8_t> code = {0x01, 0xFD, 0xFF, 0x3E, 0x07, 0xED, 0x79,
                                          0x06, 0xBF, 0x3E, 0x38, 0xED, 0x79, 0x76};
  for (const Model model : {Model::k48, Model::k128, Model::kPentagon, Model::kPlus3}) {
    GameMachine machine(Machine(model, 0x8000, 2, code), {});
    Observed seen;
    machine.SetObserver(&seen);
    machine.RunFrame();
    if (model == Model::k48) {
      EXPECT_TRUE(seen.writes.empty());
    } else {
      ASSERT_EQ(seen.writes.size(), 1u) << snapshot::ModelName(model);
      EXPECT_EQ(seen.writes[0], (std::pair<int, std::uint8_t>{7, 0x38}));
      EXPECT_EQ(machine.ay()[7], 0x38);
    }
  }
}

}  // namespace
}  // namespace kestrune::rip
