// Emulation speed of the song length search, in T-states of the song per second: libz80ex alone
// stepping the song (the same start-up, interrupts and HALT waits, nothing else), the machine of
// the search without detection (ports decoded, sound tracked, written pages flagged), and the
// whole search. Each runs the same frames of the same song: as many as the search needs.
#include <benchmark/benchmark.h>
#include <z80ex/z80ex.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "check/length/song_length.h"
#include "machine/player_machine.h"

namespace kestrune::length {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes ReadBlock(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

SongImage ExampleSong() {
  SongImage song;
  song.init = 0x8000;
  song.interrupt = 0x8003;
  song.stack = 0x7FFE;
  song.loReg = 12;
  song.blocks.push_back(Block{0x8000, ReadBlock(KESTRUNE_EXAMPLES_DIR "/player.bin")});
  song.blocks.push_back(Block{0xC000, ReadBlock(KESTRUNE_EXAMPLES_DIR "/melody.bin")});
  return song;
}

// The test tune with a free-running counter: a small player, the whole window.
SongImage TinyPlayer() {
  SongImage song;
  song.init = 0x8006;
  song.interrupt = 0x8003;
  song.stack = 0x7FFE;
  song.hiReg = 40;
  song.loReg = 50;
  song.blocks.push_back(Block{0x8000, ReadBlock(KESTRUNE_LENGTH_TUNES_DIR "/stepper.bin")});
  return song;
}

// A player as busy as the big trackers' (some 25,000 T-states a frame): it walks 1,024 bytes of
// its state, adding a 24-bit frame counter into them, writes the sum into all 14 registers of
// the chip and then sounds channel A's tone at full volume, so that nothing ever repeats or falls
// silent and the search runs the whole window.
SongImage BusyPlayer() {
  const Bytes code = {
      0xC9,                          // 8000: init: RET
      0x21, 0x80, 0x80,              // 8001: interrupt: LD HL,counter
      0x34,                          //   INC (HL)
      0x20, 0x06,                    //   JR NZ,+6
      0x23, 0x34,                    //   INC HL; INC (HL)
      0x20, 0x02,                    //   JR NZ,+2
      0x23, 0x34,                    //   INC HL; INC (HL)
      0x3A, 0x80, 0x80,              //   LD A,(counter)
      0x21, 0x00, 0x90,              //   LD HL,9000h
      0x01, 0x00, 0x04,              //   LD BC,0400h
      0x86,                          // loop: ADD A,(HL)
      0x77,                          //   LD (HL),A
      0x23,                          //   INC HL
      0x0B,                          //   DEC BC
      0x57,                          //   LD D,A
      0x78,                          //   LD A,B
      0xB1,                          //   OR C
      0x7A,                          //   LD A,D
      0x20, 0xF6,                    //   JR NZ,loop
      0x1E, 0x0D,                    //   LD E,13
      0x01, 0xFD, 0xFF,              // regs: LD BC,0FFFDh
      0xED, 0x59,                    //   OUT (C),E
      0x06, 0xBF,                    //   LD B,0BFh
      0xED, 0x79,                    //   OUT (C),A
      0x1D,                          //   DEC E
      0xF2, 0x22, 0x80,              //   JP P,regs
      0x01, 0xFD, 0xFF, 0x3E, 0x07,  //   LD BC,0FFFDh; LD A,7
      0xED, 0x79, 0x06, 0xBF,        //   OUT (C),A; LD B,0BFh
      0x3E, 0x3E, 0xED, 0x79,        //   LD A,3Eh; OUT (C),A: tone A alone
      0x06, 0xFF, 0x3E, 0x08,        //   LD B,0FFh; LD A,8
      0xED, 0x79, 0x06, 0xBF,        //   OUT (C),A; LD B,0BFh
      0x3E, 0x0F, 0xED, 0x79,        //   LD A,0Fh; OUT (C),A: at full volume, so never silent
      0xC9};                         //   RET
  SongImage song;
  song.init = 0x8000;
  song.interrupt = 0x8001;
  song.stack = 0x7FFE;
  song.blocks.push_back(Block{0x8000, code});
  return song;
}

// libz80ex alone: plain memory and no ports, frames of 70,938 T-states, the interrupt taken where
// it is enabled, a HALT's wait skipped as the search's machine skips it.
struct BareMachine {
  std::vector<std::uint8_t> memory;
  Z80EX_CONTEXT* cpu;

  static Z80EX_BYTE Read(Z80EX_CONTEXT*, Z80EX_WORD address, int, void* self) {
    return static_cast<BareMachine*>(self)->memory[address];
  }
  static void Write(Z80EX_CONTEXT*, Z80EX_WORD address, Z80EX_BYTE value, void* self) {
    static_cast<BareMachine*>(self)->memory[address] = value;
  }
  static Z80EX_BYTE In(Z80EX_CONTEXT*, Z80EX_WORD, void*) { return 0xFF; }
  static void Out(Z80EX_CONTEXT*, Z80EX_WORD, Z80EX_BYTE, void*) {}
  static Z80EX_BYTE Vector(Z80EX_CONTEXT*, void*) { return 0xFF; }

  explicit BareMachine(const SongImage& song) {
    const PlayerMachine setUp(song, kSpectrumFrameTstates);
    memory.assign(setUp.memory(), setUp.memory() + kMemorySize);
    cpu = z80ex_create(&Read, this, &Write, this, &In, this, &Out, this, &Vector, this);
    const BoundaryState state = setUp.Boundary();
    for (std::size_t i = 0; i < kRegisterCount; ++i) {
      z80ex_set_reg(cpu, static_cast<Z80_REG_T>(i), state.cpu[i]);
    }
  }
  ~BareMachine() { z80ex_destroy(cpu); }

  std::uint64_t Run(std::uint32_t frames) {
    std::uint64_t time = 0;
    std::uint64_t boundary = 0;
    for (std::uint32_t frame = 0; frame < frames; ++frame) {
      boundary += kSpectrumFrameTstates;
      while (time < boundary) {
        if (z80ex_doing_halt(cpu)) {
          const std::uint64_t steps = (boundary - time + 3) / 4;
          time += 4 * steps;
          z80ex_set_reg(cpu, regR,
                        static_cast<Z80EX_WORD>((z80ex_get_reg(cpu, regR) + steps) & 0x7F));
          break;
        }
        time += static_cast<unsigned>(z80ex_step(cpu));
      }
      time += static_cast<unsigned>(z80ex_int(cpu));
    }
    return time;
  }
};

const SongImage& Song(std::int64_t which) {
  static const SongImage songs[] = {ExampleSong(), TinyPlayer(), BusyPlayer()};
  return songs[which];
}

const char* const kSongNames[] = {"example", "tiny_player", "busy_player"};

// The frames the search runs on the song.
std::uint32_t SearchFrames(std::int64_t which) {
  return FindSongLength(Song(which), LengthOptions()).framesRun;
}

void SetRate(benchmark::State& state, std::uint64_t tstatesPerRun) {
  state.counters["Tstates/s"] = benchmark::Counter(static_cast<double>(tstatesPerRun),
                                                   benchmark::Counter::kIsIterationInvariantRate);
  state.counters["frames"] = benchmark::Counter(SearchFrames(state.range(0)));
  state.SetLabel(kSongNames[state.range(0)]);
}

void BM_BareLibz80ex(benchmark::State& state) {
  const std::uint32_t frames = SearchFrames(state.range(0));
  std::uint64_t tstates = 0;
  for (auto _ : state) {
    BareMachine machine(Song(state.range(0)));
    tstates = machine.Run(frames);
    benchmark::DoNotOptimize(machine.memory.data());
  }
  SetRate(state, tstates);
}

void BM_MachineWithoutDetection(benchmark::State& state) {
  const std::uint32_t frames = SearchFrames(state.range(0));
  std::uint64_t tstates = 0;
  for (auto _ : state) {
    PlayerMachine machine(Song(state.range(0)), kSpectrumFrameTstates);
    for (std::uint32_t frame = 0; frame < frames; ++frame) machine.RunFrame();
    tstates = machine.tstates();
    benchmark::DoNotOptimize(machine.memory());
  }
  SetRate(state, tstates);
}

void BM_FindSongLength(benchmark::State& state) {
  std::uint64_t tstates = 0;
  for (auto _ : state) {
    const SongLength result = FindSongLength(Song(state.range(0)), LengthOptions());
    tstates = result.tstatesRun;
    benchmark::DoNotOptimize(result);
  }
  SetRate(state, tstates);
}

BENCHMARK(BM_BareLibz80ex)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MachineWithoutDetection)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindSongLength)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestrune::length

BENCHMARK_MAIN();
