// Micro benchmarks of the hot paths: one script line, one number, one time value, interning into
// tables of 10^3 to 10^6 texts, and the layout of the largest module the format holds.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bench_inputs.h"
#include "builder/ay_writer.h"
#include "builder/block_files.h"
#include "builder/check_module.h"
#include "builder/layout_planner.h"
#include "builder/pipeline.h"
#include "model/intern_table.h"
#include "model/module_description.h"
#include "script/line_reader.h"
#include "script/number_parser.h"
#include "script/read_script.h"
#include "script/script_line.h"
#include "script/time_parser.h"

namespace kestrune::bench {
namespace {

constexpr std::uint64_t kSeed = 6;

// One pass over the lines of a mixed script; the description is started afresh for every pass,
// so the texts of the script are new to it again.
void BM_ParseScriptLine(benchmark::State& state) {
  StringLineSink script;
  GenerateMixScript(100000, kSeed, script);
  ModuleDescription module;
  std::size_t next = script.lines.size();
  std::int64_t bytes = 0;
  for (auto _ : state) {
    if (next == script.lines.size()) {
      state.PauseTiming();
      ResetModule(module);
      next = 0;
      state.ResumeTiming();
    }
    const std::string& line = script.lines[next++];
    bytes += static_cast<std::int64_t>(line.size()) + 2;
    Status status = ParseScriptLine(module, line);
    benchmark::DoNotOptimize(status);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_ParseScriptLine);

// Whole scripts through the line reader and the line parser, in memory.
void BM_ReadScript(benchmark::State& state) {
  StringLineSink lines;
  GenerateMixScript(static_cast<std::uint64_t>(state.range(0)), kSeed, lines);
  const std::string script = JoinScript(lines.lines);
  ModuleDescription module;
  for (auto _ : state) {
    MemoryByteSource source(script);
    Status status = ReadScript(source, module);
    benchmark::DoNotOptimize(status);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(script.size()));
}
BENCHMARK(BM_ReadScript)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ParseNumber(benchmark::State& state) {
  const std::vector<std::string> values = {"#C000", "$c000", "0xC000", "49152", "12",
                                           "255",   "#7FFE", "+$10",   "-0",    "#8003"};
  std::size_t next = 0;
  for (auto _ : state) {
    Result<std::uint32_t> number = ParseNumber(values[next], ValueWidth::kWord);
    benchmark::DoNotOptimize(number);
    if (++next == values.size()) next = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseNumber);

void BM_ParseTime(benchmark::State& state) {
  const std::vector<std::string> values = {"3:25.5", "1500",    "$5DC", "0:07.68", "1: 30",
                                           "0:0.25", "21:50.7", "2:45", "9000",    "x1:0"};
  std::size_t next = 0;
  for (auto _ : state) {
    Result<std::uint32_t> frames = ParseTime(values[next]);
    benchmark::DoNotOptimize(frames);
    if (++next == values.size()) next = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseTime);

std::vector<std::string> DistinctTexts(std::int64_t count) {
  StringLineSink lines;
  GenerateDistinctScript(static_cast<std::uint64_t>(count) + 4, kSeed, lines);
  std::vector<std::string> texts;
  texts.reserve(static_cast<std::size_t>(count));
  for (std::size_t i = 4; i < lines.lines.size(); ++i) texts.push_back(lines.lines[i].substr(7));
  return texts;
}

// Filling an empty pool with N distinct texts: the cost per text should not grow with N.
void BM_InternStringNew(benchmark::State& state) {
  const std::vector<std::string> texts = DistinctTexts(state.range(0));
  for (auto _ : state) {
    ModuleDescription module;
    ResetModule(module);
    for (const std::string& text : texts) benchmark::DoNotOptimize(InternString(module, text));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_InternStringNew)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Unit(benchmark::kMicrosecond);

// Finding texts again in a pool of N.
void BM_InternStringFound(benchmark::State& state) {
  const std::vector<std::string> texts = DistinctTexts(state.range(0));
  ModuleDescription module;
  ResetModule(module);
  for (const std::string& text : texts) benchmark::DoNotOptimize(InternString(module, text));
  Random random(kSeed);
  std::vector<std::uint32_t> order(1 << 16);
  for (std::uint32_t& index : order) index = static_cast<std::uint32_t>(random.Below(texts.size()));
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(InternString(module, texts[order[next]]));
    next = (next + 1) & (order.size() - 1);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InternStringFound)->RangeMultiplier(10)->Range(1000, 1000000);

// The largest module, read and checked once; each pass plans a fresh copy of it.
struct MaximalFixture {
  MaximalFixture() {
    const MaximalModule maximal = MakeMaximalModule(kSeed);
    for (const BlockFile& file : maximal.block_files) files.Put(file.name, file.content);
    script = JoinScript(maximal.script_lines);
    MemoryByteSource source(script);
    if (!ReadScript(source, checked).ok() || !CheckModule(checked).ok()) std::abort();
  }
  std::string script;
  MemoryBlockFiles files;
  ModuleDescription checked;
};

void BM_PlanLayoutMaximal(benchmark::State& state) {
  MaximalFixture fixture;
  for (auto _ : state) {
    Result<PlannedLayout> layout = PlanLayout(fixture.checked, fixture.files);
    benchmark::DoNotOptimize(layout);
  }
}
BENCHMARK(BM_PlanLayoutMaximal)->Unit(benchmark::kMicrosecond);

// Planning and writing the largest module into memory, from a checked description.
void BM_PlanAndSerializeMaximal(benchmark::State& state) {
  MaximalFixture fixture;
  std::int64_t bytes = 0;
  for (auto _ : state) {
    Result<PlannedLayout> layout = PlanLayout(fixture.checked, fixture.files);
    StringSink image;
    Status status = WriteAyFile(fixture.checked, layout.value(), fixture.files, image);
    benchmark::DoNotOptimize(status);
    bytes += static_cast<std::int64_t>(image.bytes().size());
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_PlanAndSerializeMaximal)->Unit(benchmark::kMicrosecond);

// The whole run of the largest module in memory: script to file image.
void BM_BuildMaximalImage(benchmark::State& state) {
  MaximalFixture fixture;
  for (auto _ : state) {
    Result<std::string> image = BuildAyImage(fixture.script, fixture.files);
    benchmark::DoNotOptimize(image);
  }
}
BENCHMARK(BM_BuildMaximalImage)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kestrune::bench

BENCHMARK_MAIN();
