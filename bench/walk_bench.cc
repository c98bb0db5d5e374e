// kestrune-check's walk over folders nested DEPTH deep, one .ay file at the bottom. Each folder is
// known by its device and inode and kept as a plain string, so the walk's own work and memory
// grow with the depth; what is left of the square is the system's lookup of every path, a few
// tens of nanoseconds a level (a walk by canonical paths took seconds at 1,200 levels).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "check/inspect/input_walk.h"

namespace kestrune::bench {
namespace {

namespace fs = std::filesystem;

void BM_WalkDeepFolder(benchmark::State& state) {
  const fs::path top =
      fs::temp_directory_path() / ("kestrune-walk-bench-" + std::to_string(state.range(0)));
  fs::remove_all(top);
  // Made level by level from inside, as a path this deep may pass what one call takes.
  const fs::path start = fs::current_path();
  fs::create_directories(top);
  fs::current_path(top);
  for (std::int64_t level = 0; level < state.range(0); ++level) {
    fs::create_directory("a");
    fs::current_path("a");
  }
  std::ofstream("x.ay") << "ZXAYEMUL";
  fs::current_path(top);
  std::size_t files = 0;
  for (auto _ : state) {
    files = 0;
    check::WalkInputs({"."}, [&](check::CheckInput input) {
      files += input.walkFailure.empty() ? 1 : 0;
      benchmark::DoNotOptimize(input.path.data());
    });
  }
  fs::current_path(start);
  fs::remove_all(top);
  if (files != 1) state.SkipWithError("the file at the bottom was not found");
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_WalkDeepFolder)->RangeMultiplier(2)->Range(250, 2000)->Complexity();

}  // namespace
}  // namespace kestrune::bench

BENCHMARK_MAIN();
