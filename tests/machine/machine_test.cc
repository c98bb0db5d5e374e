// The machine is set up, clocked and decoded as libgme does it.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "length/length_support.h"
#include "machine/player_machine.h"

namespace kestrune::length {
namespace {

using testing::Bytes;
using testing::SongOf;

// Z80 code: for each (port, value), LD BC,port; LD A,value; OUT (C),A; then RET.
Bytes Outs(const std::vector<std::pair<std::uint16_t, std::uint8_t>>& writes) {
  Bytes code;
  for (const auto& [port, value] : writes) {
    const Bytes one = {0x01,
                       static_cast<std::uint8_t>(port),
                       static_cast<std::uint8_t>(port >> 8),
                       0x3E,
                       value,
                       0xED,
                       0x79};
    code.insert(code.end(), one.begin(), one.end());
  }
  code.push_back(0xC9);
  return code;
}

TEST(PlayerMachine, MemoryIsFilledAndTheStartUpCodeWrittenOverTheBlocks) {
  // Blocks at 0x0000 (under the start-up code) and at 0xFFFE (cut at the end of memory).
  SongImage song = SongOf(0x0000, Bytes(20, 0xAA), 0, 0x1234);
  song.blocks.push_back(Block{0xFFFE, {1, 2, 3, 4}});
  song.blocks.push_back(Block{0x9000, {5, 6}});
  const PlayerMachine machine(song, kSpectrumFrameTstates);
  const std::uint8_t* memory = machine.memory();
  // DI; CALL 0 (init 0: the first block's address); IM 1; EI; HALT; CALL 0x1234; JR -9.
  const Bytes startUp = {0xF3, 0xCD, 0x00, 0x00, 0xED, 0x56, 0xFB,
                         0x76, 0xCD, 0x34, 0x12, 0x18, 0xF7};
  EXPECT_EQ(Bytes(memory, memory + startUp.size()), startUp);
  EXPECT_EQ(Bytes(memory + 13, memory + 20), Bytes(7, 0xAA));
  EXPECT_EQ(memory[20], 0xC9);
  EXPECT_EQ(memory[0x37], 0xC9);
  EXPECT_EQ(memory[0x38], 0xFB);  // EI, then the RET of the fill
  EXPECT_EQ(memory[0x39], 0xC9);
  EXPECT_EQ(memory[0xFF], 0xC9);
  EXPECT_EQ(memory[0x100], 0xFF);
  EXPECT_EQ(memory[0x3FFF], 0xFF);
  EXPECT_EQ(memory[0x4000], 0x00);
  EXPECT_EQ(memory[0x9000], 5);
  EXPECT_EQ(memory[0x9001], 6);
  EXPECT_EQ(memory[0xFFFE], 1);
  EXPECT_EQ(memory[0xFFFF], 2);
}

TEST(PlayerMachine, TheSetUpPagesAreTheMemoryAsTheMachineSetsItUp) {
  // Blocks under the start-up code and the interrupt's EI, across pages, over one another and
  // cut at the end of memory; with and without an interrupt routine.
  for (const std::uint16_t interrupt : {std::uint16_t{0}, std::uint16_t{0x8003}}) {
    SCOPED_TRACE(interrupt);
    const auto counting = [](std::size_t length, std::uint8_t first) {
      Bytes bytes(length);
      for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<std::uint8_t>(first + i);
      return bytes;
    };
    SongImage song = SongOf(0x0005, counting(0x60, 0x20), 0, interrupt);
    song.blocks.push_back(Block{0x3FC0, counting(0x90, 0x90)});
    song.blocks.push_back(Block{0x3FF0, {1, 2, 3}});
    song.blocks.push_back(Block{0xFFFE, {4, 5, 6, 7}});
    song.blocks.push_back(Block{0x9000, {}});
    const PlayerMachine machine(song, kSpectrumFrameTstates);
    SetUpPages pages(song);
    // Out of order, and twice, as a search asks for them.
    for (const std::size_t page : {kPageCount - 1, std::size_t{0}, std::size_t{255}, std::size_t{0},
                                   std::size_t{256}, std::size_t{1}, kPageCount - 1}) {
      SCOPED_TRACE(page);
      const std::uint8_t* laid = pages.Page(page);
      const std::uint8_t* expected = machine.memory() + page * kPageSize;
      EXPECT_EQ(Bytes(laid, laid + kPageSize), Bytes(expected, expected + kPageSize));
    }
    for (std::size_t page = 0; page < kPageCount; ++page) {
      const std::uint8_t* expected = machine.memory() + page * kPageSize;
      ASSERT_EQ(std::memcmp(pages.Page(page), expected, kPageSize), 0) << page;
    }
  }
}

TEST(PlayerMachine, WithoutAnInterruptRoutineTheStartUpCodeLoopsInIm2) {
  const PlayerMachine machine(SongOf(0x8000, {0xC9}, 0, 0), kSpectrumFrameTstates);
  // DI; CALL 0x8000; IM 2; EI; HALT; JR -6.
  const Bytes startUp = {0xF3, 0xCD, 0x00, 0x80, 0xED, 0x5E, 0xFB, 0x76, 0x18, 0xFA, 0xC9};
  EXPECT_EQ(Bytes(machine.memory(), machine.memory() + startUp.size()), startUp);
}

TEST(PlayerMachine, RegistersComeFromHiRegAndLoReg) {
  SongImage song = SongOf(0x8000, {0xC9}, 0x8000, 0x8000);
  song.hiReg = 0x12;
  song.loReg = 0x34;
  song.stack = 0xC000;
  const BoundaryState state = PlayerMachine(song, kSpectrumFrameTstates).Boundary();
  for (std::size_t pair = 0; pair < 10; ++pair) {  // AF to HL', IX, IY
    EXPECT_EQ(state.cpu[pair], 0x1234) << "register " << pair;
  }
  EXPECT_EQ(state.cpu[kPc], 0);
  EXPECT_EQ(state.cpu[kSp], 0xC000);
  EXPECT_EQ(state.cpu[12], 0);  // I
  EXPECT_EQ(state.cpu[kIm], 0);
  EXPECT_EQ(state.cpu[kIff1], 0);
}

struct PortCase {
  const char* label;
  std::vector<std::pair<std::uint16_t, std::uint8_t>> writes;
  std::size_t reg;        // the register to look at
  std::uint8_t value;     // what it must hold
  std::uint8_t selected;  // the register selected at the end
  bool spectrum;
  bool cpc;
};

const PortCase kPorts[] = {
    {"select and data", {{0xFFFD, 7}, {0xBFFD, 0x3E}}, 7, 0x3E, 7, true, false},
    {"bit 8 of the port is not decoded", {{0xFEFD, 8}, {0xBEFD, 5}}, 8, 5, 8, true, false},
    {"the selection keeps four bits", {{0xFFFD, 0x18}, {0xBFFD, 9}}, 8, 9, 8, true, false},
    {"0x7FFD is not the chip", {{0xFFFD, 1}, {0x7FFD, 3}, {0xBFFD, 4}}, 1, 4, 1, true, false},
    {"the beeper is port 0xFE", {{0x12FE, 0x10}}, 0, 0, 0, true, false},
    {"a beeper write that changes nothing sets no mode", {{0x00FE, 0x07}}, 0, 0, 0, false, false},
    {"CPC: latch, select, latch, write",
     {{0xF400, 8}, {0xF600, 0xC0}, {0xF600, 0}, {0xF400, 12}, {0xF600, 0x80}, {0xF600, 0}},
     8,
     12,
     8,
     false,
     true},
    {"CPC: an inactive strobe does nothing", {{0xF600, 0}}, 0, 0, 0, false, false},
    {"CPC ports are ignored after a Spectrum port",
     {{0xFFFD, 2}, {0xF400, 9}, {0xF600, 0xC0}, {0xF400, 5}, {0xF600, 0x80}},
     9,
     0,
     2,
     true,
     false},
    {"Spectrum ports are ignored after a CPC port",
     {{0xF400, 3}, {0xFFFD, 4}, {0xBFFD, 6}, {0x00FE, 0x10}},
     4,
     0,
     0,
     false,
     true},
};

TEST(PlayerMachine, PortsAreDecodedAsLibgmeDecodesThem) {
  for (const PortCase& c : kPorts) {
    SCOPED_TRACE(c.label);
    PlayerMachine machine(SongOf(0x8000, Outs(c.writes), 0x8000, 0x8000 + 0),
                          kSpectrumFrameTstates);
    machine.RunFrame();
    const ChipState chip = machine.Boundary().chip;
    EXPECT_EQ(chip.regs[c.reg], c.value);
    EXPECT_EQ(chip.selected, c.selected);
    EXPECT_EQ(chip.spectrumMode, c.spectrum);
    EXPECT_EQ(chip.cpcMode, c.cpc);
  }
}

// T-states between the ends of successive frames of a song that only waits for interrupts.
std::vector<std::uint64_t> FrameSpacings(PlayerMachine& machine, int frames) {
  std::vector<std::uint64_t> spacings;
  std::uint64_t last = machine.tstates();
  for (int i = 0; i < frames; ++i) {
    EXPECT_TRUE(machine.RunFrame().interruptTaken);
    spacings.push_back(machine.tstates() - last);
    last = machine.tstates();
  }
  return spacings;
}

TEST(PlayerMachine, FramesLastTheChosenTStatesAndTheCpcClockOnceACpcPortIsUsed) {
  for (const std::uint32_t length : {kSpectrumFrameTstates, 69888u, 71680u}) {
    SCOPED_TRACE(length);
    PlayerMachine machine(SongOf(0x8000, {0xC9}, 0x8000, 0x8000), length);
    EXPECT_EQ(machine.frameLength(), length);
    const std::vector<std::uint64_t> spacings = FrameSpacings(machine, 4);
    // A HALT waits in steps of 4 T-states, so a frame's end moves by less than that.
    for (std::size_t i = 1; i < spacings.size(); ++i) EXPECT_NEAR(spacings[i], length, 4);
  }
  // The frame in which the song first writes port 0xF4xx still has the Spectrum's length.
  PlayerMachine cpc(SongOf(0x8000, Outs({{0xF400, 0}}), 0x8000, 0x8000), kSpectrumFrameTstates);
  const std::vector<std::uint64_t> spacings = FrameSpacings(cpc, 4);
  EXPECT_EQ(cpc.frameLength(), kCpcFrameTstates);
  EXPECT_NEAR(spacings[0], kSpectrumFrameTstates, 100);
  for (std::size_t i = 1; i < spacings.size(); ++i) EXPECT_NEAR(spacings[i], kCpcFrameTstates, 4);
}

TEST(PlayerMachine, AnInterruptThatFindsInterruptsDisabledIsLost) {
  // init: DI; JR -2, for ever, in the block: no interrupt, and no runaway either.
  PlayerMachine machine(SongOf(0x8000, {0xF3, 0x18, 0xFE}, 0x8000, 0x8000), kSpectrumFrameTstates);
  for (int i = 0; i < 3; ++i) {
    const FrameEnd end = machine.RunFrame();
    EXPECT_FALSE(end.interruptTaken);
    EXPECT_FALSE(end.runaway);
    EXPECT_FALSE(end.stopped);
  }
}

TEST(PlayerMachine, RunningIntoFillerWithInterruptsDisabledIsARunaway) {
  // init: JP 0x9000, zeros that nothing loaded, with interrupts disabled by the start-up code.
  PlayerMachine machine(SongOf(0x8000, {0xC3, 0x00, 0x90}, 0x8000, 0x8000), kSpectrumFrameTstates);
  EXPECT_TRUE(machine.RunFrame().runaway);
  // Code that the program wrote there itself is no filler: LD HL,0xFE18; LD (0x9000),HL;
  // JP 0x9000 puts JR -2 at 0x9000 and runs it.
  PlayerMachine written(
      SongOf(0x8000, {0x21, 0x18, 0xFE, 0x22, 0x00, 0x90, 0xC3, 0x00, 0x90}, 0x8000, 0x8000),
      kSpectrumFrameTstates);
  EXPECT_FALSE(written.RunFrame().runaway);
}

TEST(PlayerMachine, EveryByteOfABlockIsPlacedWhereverItLies) {
  // init: JP to the last two bytes of a block of `length` bytes at `address`, a JR -2 there, with
  // interrupts disabled: no runaway while every byte of the block counts as placed. The blocks
  // start and end on either side of the machine's words of 64 bytes, and at the top of memory.
  struct Case {
    std::uint16_t address;
    std::size_t length;
  };
  for (const Case c : {Case{0x9000, 2}, Case{0x903F, 2}, Case{0x9001, 130}, Case{0x90C0, 64},
                       Case{0xFFFE, 2}, Case{0xC000, 0x4000}}) {
    SCOPED_TRACE(c.address);
    Bytes block(c.length, 0x00);
    block[c.length - 2] = 0x18;
    block[c.length - 1] = 0xFE;
    const auto loop = static_cast<std::uint16_t>(c.address + c.length - 2);
    SongImage song = SongOf(
        0x8000, {0xC3, static_cast<std::uint8_t>(loop), static_cast<std::uint8_t>(loop >> 8)},
        0x8000, 0x8000);
    song.blocks.push_back(Block{c.address, block});
    PlayerMachine machine(song, kSpectrumFrameTstates);
    EXPECT_FALSE(machine.RunFrame().runaway);
  }
}

TEST(PlayerMachine, AHaltWithInterruptsDisabledStopsTheMachine) {
  PlayerMachine machine(SongOf(0x8000, {0xF3, 0x76}, 0x8000, 0x8000), kSpectrumFrameTstates);
  const FrameEnd end = machine.RunFrame();
  EXPECT_TRUE(end.stopped);
  EXPECT_FALSE(end.runaway);
  const BoundaryState first = machine.Boundary();
  machine.RunFrame();
  EXPECT_EQ(machine.Boundary(), first);  // R and the phase, which nothing reads, left out
}

TEST(PlayerMachine, CountsTheReadsOfR) {
  // init: LD A,R; LD A,R; RET, and the interrupt routine is the RET.
  PlayerMachine machine(SongOf(0x8000, {0xED, 0x5F, 0xED, 0x5F, 0xC9}, 0x8000, 0x8004),
                        kSpectrumFrameTstates);
  machine.RunFrame();
  machine.RunFrame();
  EXPECT_EQ(machine.rReads(), 2u);
}

TEST(PlayerMachine, ARestoredMachineRunsOnAsTheOriginalDoes) {
  const SongImage song = testing::ImageOf({"stepper", testing::kTuneSecondInit, 3, 11});
  PlayerMachine original(song, kSpectrumFrameTstates);
  for (int i = 0; i < 37; ++i) original.RunFrame();
  const BoundaryState state = original.Boundary();
  const Bytes memory(original.memory(), original.memory() + kMemorySize);
  PlayerMachine copy(song, kSpectrumFrameTstates);
  copy.Restore(state, memory.data());
  EXPECT_EQ(copy.Boundary(), state);
  for (int i = 0; i < 50; ++i) {
    original.RunFrame();
    copy.RunFrame();
    ASSERT_EQ(copy.Boundary(), original.Boundary()) << "frame " << i;
    ASSERT_EQ(std::memcmp(copy.memory(), original.memory(), kMemorySize), 0) << "frame " << i;
    ASSERT_EQ(copy.lastSound().hash, original.lastSound().hash) << "frame " << i;
  }
}

}  // namespace
}  // namespace kestrune::length
