// The whole rip of the tests' 48K game (a main loop that draws and reads the keyboard, an IM 2
// handler calling the music): the default 30-second tracing window, the 3-minute verification on
// the players' machine, the song length search of the built file; and the same with the 128K
// game, its music in a paged bank. The snapshot is made and read once, outside the timing.
#include <benchmark/benchmark.h>

#include "rip/rip.h"
#include "rip/test_games.h"
#include "snapshot/snapshot.h"

namespace kestrune::rip {
namespace {

void RipGame(benchmark::State& state, bool machine128) {
  testing::GameOptions options;
  options.machine128 = machine128;
  const testing::TestGame game = testing::MakeTestGame(options, LIBSPECTRUM_ID_SNAPSHOT_Z80);
  const snapshot::SnapshotRead read = snapshot::ReadSnapshot(game.snapshot, "game.z80");
  if (!read.ok) {
    state.SkipWithError(read.error.c_str());
    return;
  }
  for (auto _ : state) {
    const RipOutcome outcome = Rip(read.snapshot, RipOptions{});
    if (!outcome.ok) state.SkipWithError(outcome.refusal.c_str());
    benchmark::DoNotOptimize(outcome.verifiedFrames);
  }
  state.counters["game_frames"] = 1500 + 1500 + 9000;
}

BENCHMARK_CAPTURE(RipGame, game48K, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RipGame, game128K, true)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestrune::rip

BENCHMARK_MAIN();
