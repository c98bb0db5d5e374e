// The inspection of kestrune-check on the heaviest file of 2 KiB: 256 songs that share one list
// of blocks, each block running past #FFFF and overlapping the one before, so that the reader
// follows 8,192 entries and the inspection finds some tens of thousands of findings.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "check/inspect/inspection.h"
#include "format/ay_records.h"
#include "support/ay_craft.h"

namespace kestrune::check {
namespace {

std::string SharedBlockListFile() {
  constexpr std::size_t kFileSize = 2048;
  constexpr std::size_t kSongTable = 20;
  constexpr std::size_t kSongs = 256;
  constexpr std::size_t kData = kSongTable + 4 * kSongs;
  constexpr std::size_t kPoints = kData + kRecordSize<SongData>;
  constexpr std::size_t kBlocks = kPoints + kRecordSize<SongPoints>;
  constexpr std::size_t kName = kFileSize - 2;
  testing::AyCraft craft;
  ModuleHeader header;
  header.lastSong = kSongs - 1;
  craft.Put(0, header).Point(18, kSongTable);
  for (std::size_t song = 0; song < kSongs; ++song) {
    craft.Point(kSongTable + 4 * song, kName).Point(kSongTable + 4 * song + 2, kData);
  }
  craft.Put(kData, SongData{}).Point(kData + 10, kPoints).Point(kData + 12, kBlocks);
  craft.Put(kPoints, SongPoints{0xFFFE, 0x8000, 0x8003});
  std::size_t entry = kBlocks;
  for (std::uint16_t k = 0; entry + 6 + 2 <= kName; ++k, entry += 6) {
    craft.PutWord(entry, static_cast<std::uint16_t>(0xF000 + 16 * k)).PutWord(entry + 2, 8192);
    craft.Point(entry + 4, kSongTable + 2 * k);
  }
  craft.PutWord(entry, 0).PutText(kName, "x");
  return craft.bytes();
}

void BM_InspectSharedBlockList(benchmark::State& state) {
  const std::string bytes = SharedBlockListFile();
  std::size_t findings = 0;
  for (auto _ : state) {
    const Inspection inspection = Inspect(bytes);
    findings = inspection.findings.size();
    benchmark::DoNotOptimize(findings);
  }
  state.counters["findings"] = static_cast<double>(findings);
}
BENCHMARK(BM_InspectSharedBlockList)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestrune::check

BENCHMARK_MAIN();
