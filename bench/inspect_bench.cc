// The reading, inspection and unpacking of .ay files: the largest module Kestrune builds, and a
// hostile file whose block list holds as many entries as the reader follows, every one loading
// the same bytes, so that each block's data overlap every other's.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "bench_inputs.h"
#include "builder/block_files.h"
#include "builder/pipeline.h"
#include "check/inspect/inspection.h"
#include "format/ay_reader.h"
#include "support/ay_craft.h"
#include "unpack/unpack_plan.h"

namespace kestrune::bench {
namespace {

constexpr std::uint64_t kSeed = 6;

std::string MaximalImage() {
  const MaximalModule maximal = MakeMaximalModule(kSeed);
  MemoryBlockFiles files;
  for (const BlockFile& file : maximal.block_files) files.Put(file.name, file.content);
  Result<std::string> image = BuildAyImage(JoinScript(maximal.script_lines), files);
  if (!image.ok()) std::abort();
  return std::move(image).value();
}

// One song whose list holds kMaxBlockEntries entries, each loading the 32 KiB from the next entry
// on: every block's data overlap those of thousands of others, and the blocks overlap in memory.
std::string SharedBlocksImage() {
  constexpr std::size_t kTable = kRecordSize<ModuleHeader>;
  constexpr std::size_t kData = kTable + kRecordSize<SongEntry>;
  constexpr std::size_t kPoints = kData + kRecordSize<SongData>;
  constexpr std::size_t kText = kPoints + kRecordSize<SongPoints>;
  constexpr std::size_t kList = kText + 2;
  constexpr std::uint16_t kLength = 0x8000;
  testing::AyCraft craft;
  craft.Put(0, ModuleHeader{});
  craft.Point(kFieldOffset<&ModuleHeader::songsPtr>, kTable);
  craft.Point(kFieldOffset<&ModuleHeader::authorPtr>, kText);
  craft.Point(kFieldOffset<&ModuleHeader::miscPtr>, kText);
  SongData data;
  data.songLength = 100;
  craft.Put(kData, data);
  craft.Point(kTable + kFieldOffset<&SongEntry::namePtr>, kText);
  craft.Point(kTable + kFieldOffset<&SongEntry::dataPtr>, kData);
  craft.Point(kData + kFieldOffset<&SongData::pointsPtr>, kPoints);
  craft.Point(kData + kFieldOffset<&SongData::addressesPtr>, kList);
  craft.Put(kPoints, SongPoints{0xF000, 0x8000, 0x8003});
  craft.PutText(kText, "x");
  for (std::size_t j = 0; j < kMaxBlockEntries; ++j) {
    const std::size_t at = kList + j * kRecordSize<BlockEntry>;
    craft.Put(at, BlockEntry{0x8000, kLength, 0});
    craft.Point(at + kFieldOffset<&BlockEntry::offset>,
                static_cast<std::int64_t>(at + kRecordSize<BlockEntry>));
  }
  const std::size_t end = kList + kMaxBlockEntries * kRecordSize<BlockEntry>;
  craft.PutWord(end, 0);
  craft.Resize(end + kLength);
  return craft.bytes();
}

const std::string& Input(std::int64_t which) {
  static const std::string maximal = MaximalImage();
  static const std::string shared = SharedBlocksImage();
  return which == 0 ? maximal : shared;
}

void Label(benchmark::State& state) {
  state.SetLabel(state.range(0) == 0 ? "maximal module" : "8192 blocks sharing data");
}

void BM_ReadAyFile(benchmark::State& state) {
  const std::string& bytes = Input(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(ReadAyFile(bytes));
  Label(state);
}
BENCHMARK(BM_ReadAyFile)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_Inspect(benchmark::State& state) {
  const std::string& bytes = Input(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(check::Inspect(bytes));
  Label(state);
}
BENCHMARK(BM_Inspect)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_PlanUnpack(benchmark::State& state) {
  const AyReadResult read = ReadAyFile(Input(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(PlanUnpack(read));
  Label(state);
}
BENCHMARK(BM_PlanUnpack)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kestrune::bench

BENCHMARK_MAIN();
