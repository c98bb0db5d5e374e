// The search over the real .ay files beside the project (skipped when they are absent): every
// song that libgme loads is measured, mapped from the core's reader as kestrune-check maps it,
// and the results printed next to the lengths the files store. Asserted is only what must hold of
// any song: the search ends within its window, and an exact loop is one, as a fresh run of the
// machine shows, with the sound's loop inside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "check/inspect/inspection.h"
#include "check/length/song_image.h"
#include "check/length/song_length.h"
#include "length_support.h"
#include "machine/player_machine.h"

namespace kestrune::length::testing {
namespace {

struct SongRun {
  std::string file;
  std::size_t index = 0;
  std::uint16_t storedLength = 0;  // what the file says
  std::uint16_t storedFade = 0;
  std::optional<SongImage> image;  // none for a song kept from libgme
  std::string refusal;             // then the finding that keeps it
  SongLength found;
};

std::string Time(std::uint32_t frames) {
  char text[32];
  std::snprintf(text, sizeof text, "%u:%05.2f", frames / 3000, (frames % 3000) / 50.0);
  return text;
}

// A fresh machine run to `intro` and on by `loop` frames is where it was.
bool LoopRepeats(const SongImage& song, const LengthOptions& options, std::uint32_t intro,
                 std::uint32_t loop) {
  PlayerMachine machine(song, options.frameTstates);
  for (std::uint32_t frame = 0; frame < intro; ++frame) machine.RunFrame();
  const BoundaryState state = machine.Boundary();
  const std::uint64_t reads = machine.rReads();
  const Bytes memory(machine.memory(), machine.memory() + kMemorySize);
  for (std::uint32_t frame = 0; frame < loop; ++frame) machine.RunFrame();
  return SameFuture(machine.Boundary(), state, machine.rReads() != reads) &&
         std::memcmp(machine.memory(), memory.data(), kMemorySize) == 0;
}

TEST(SampleFiles, EverySongIsMeasuredWithinItsWindow) {
  const std::filesystem::path folder = SamplesDir();
  if (!std::filesystem::is_directory(folder)) {
    GTEST_SKIP() << folder << " is absent: no real files to measure";
  }
  std::vector<std::filesystem::path> paths;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() == ".ay") paths.push_back(entry.path());
  }
  std::sort(paths.begin(), paths.end());
  std::vector<SongRun> runs;
  for (const std::filesystem::path& path : paths) {
    const Bytes bytes = ReadFileBytes(path);
    const check::Inspection inspection =
        check::Inspect(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (!inspection.read.file) continue;
    for (std::size_t i = 0; i < inspection.read.file->songs.size(); ++i) {
      const AySong& song = inspection.read.file->songs[i];
      SongRun run{path.filename().string(),
                  i,
                  song.data.songLength,
                  song.data.fadeLength,
                  check::SongImageOf(inspection, static_cast<int>(i)),
                  {},
                  {}};
      if (const int reason = inspection.songs[i].blockingFinding; reason >= 0) {
        run.refusal = inspection.findings[static_cast<std::size_t>(reason)].rule().code;
      }
      runs.push_back(std::move(run));
    }
  }
  ASSERT_FALSE(runs.empty());

  // Sanitizer builds run some ten times slower: a shorter window keeps the suite quick there.
  LengthOptions options;
  if (std::getenv("KESTRUNE_UNDER_ASAN") != nullptr) options.windowFrames = 3 * 60 * 50;
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> workers;
  const unsigned count = std::max(1u, std::thread::hardware_concurrency());
  for (unsigned w = 0; w < count; ++w) {
    workers.emplace_back([&] {
      for (std::size_t i = next++; i < runs.size(); i = next++) {
        if (runs[i].image) runs[i].found = FindSongLength(*runs[i].image, options);
      }
    });
  }
  for (std::thread& worker : workers) worker.join();

  std::printf("%-48s %4s  %-8s %9s %9s %-5s %19s %9s | %9s %7s\n", "file", "song", "end", "intro",
              "loop", "exact", "machine intro+loop", "suggested", "stored", "fade");
  for (const SongRun& run : runs) {
    SCOPED_TRACE(run.file + " song " + std::to_string(run.index));
    if (!run.image) {
      EXPECT_FALSE(run.refusal.empty());
      std::printf("%-48s %4zu  not measured: %s\n", run.file.c_str(), run.index,
                  run.refusal.c_str());
      continue;
    }
    const SongLength& found = run.found;
    const std::string machine =
        found.machineLoopFrames == 0
            ? std::string()
            : Time(found.machineIntroFrames) + "+" + Time(found.machineLoopFrames);
    std::printf("%-48s %4zu  %-8s %9s %9s %-5s %19s %9s | %9s %7s\n", run.file.c_str(), run.index,
                std::string(SongEndName(found.end)).c_str(), Time(found.introFrames).c_str(),
                Time(found.loopFrames).c_str(), found.exact ? "yes" : "no", machine.c_str(),
                Time(found.suggestedLengthFrames).c_str(), Time(run.storedLength).c_str(),
                Time(run.storedFade).c_str());
    EXPECT_LE(found.introFrames + found.loopFrames, options.windowFrames);
    EXPECT_GT(found.framesRun, 0u);
    if (found.end == SongEnd::kLoop) {
      EXPECT_GT(found.loopFrames, 0u);
      if (found.exact) {
        EXPECT_TRUE(
            LoopRepeats(*run.image, options, found.machineIntroFrames, found.machineLoopFrames));
        EXPECT_EQ(found.machineLoopFrames % found.loopFrames, 0u);
        EXPECT_LE(found.introFrames, found.machineIntroFrames);
      } else {
        EXPECT_LE(found.introFrames + 2 * found.loopFrames, options.windowFrames);
      }
    }
  }
}

}  // namespace
}  // namespace kestrune::length::testing
