// The songs of any .ay file as kestrune-check's length search runs them: SongImageOf gives a song
// exactly when the inspection finds libgme can load it, with no more blocks than the file lists
// and each block's bytes those of the file, cut at #FFFF; and the search on the first song it
// gives ends within its window.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "check/inspect/inspection.h"
#include "check/length/song_image.h"
#include "check/length/song_length.h"
#include "fuzz_target.h"

namespace {

// The search runs on one song of a file, in frames of the fewest T-states it takes, over a short
// window: the mapping is what this target is about, and the search on any Z80 code is
// song_length_fuzzer's (60 frames: checkpoints past the first, the confirmations' budget) and
// song_window_fuzzer's (the whole window). Four songs of 20 frames of 70,938 T-states each held
// the target to a few hundred runs a second under the sanitizers. At 20 frames of 1,000, the
// re-runs that confirm a match ran as many frames again as the search (a song that reads R fails
// every confirmation, up to their budget of 1,024 frames); 8 frames, with 4 of silence, run a
// quarter of all those and still reach every end of the search, as the corpus grown by the
// fuzzer shows: a silence (at the window's end, or in a loop of the machine), a loop of the
// machine confirmed, a loop of the sound at the window's end, a runaway and none.
constexpr int kSearchedSongs = 1;
constexpr std::uint32_t kSearchFrameTstates = 1000;
constexpr std::uint32_t kSearchWindowFrames = 8;
constexpr std::uint32_t kSearchSilenceFrames = 4;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const kestrune::check::Inspection inspection = kestrune::check::Inspect(bytes);
  if (!inspection.read.file) return 0;
  kestrune::length::LengthOptions options;
  options.frameTstates = kSearchFrameTstates;
  options.windowFrames = kSearchWindowFrames;
  options.silenceFrames = kSearchSilenceFrames;
  FUZZ_CHECK(options.Valid());
  const auto& songs = inspection.read.file->songs;
  int searched = 0;
  for (std::size_t i = 0; i < songs.size(); ++i) {
    const int song = static_cast<int>(i);
    const std::optional<kestrune::length::SongImage> image =
        kestrune::check::SongImageOf(inspection, song);
    FUZZ_CHECK(image.has_value() == inspection.Loadable(song));
    if (!image) continue;
    FUZZ_CHECK(image->init == songs[i].points.init);
    FUZZ_CHECK(image->interrupt == songs[i].points.interrupt);
    FUZZ_CHECK(image->stack == songs[i].points.stack);
    FUZZ_CHECK(image->blocks.size() <= songs[i].blocks.size());
    for (std::size_t j = 0; j < image->blocks.size(); ++j) {
      const kestrune::length::Block& block = image->blocks[j];
      const kestrune::AyBlock& stored = songs[i].blocks[j];
      FUZZ_CHECK(block.address == stored.entry.address);
      FUZZ_CHECK(block.bytes.size() <= stored.entry.length);
      FUZZ_CHECK(block.address + block.bytes.size() <= 0x10000);
      FUZZ_CHECK(block.bytes.size() <= stored.data.size());
      FUZZ_CHECK(block.bytes.empty() ||
                 std::memcmp(block.bytes.data(), stored.data.data(), block.bytes.size()) == 0);
    }
    if (searched < kSearchedSongs) {
      ++searched;
      const kestrune::check::SongLength result = kestrune::length::FindSongLength(*image, options);
      FUZZ_CHECK(result.framesRun <= options.windowFrames);
      FUZZ_CHECK(result.introFrames + result.loopFrames <= options.windowFrames);
    }
  }
  return 0;
}
