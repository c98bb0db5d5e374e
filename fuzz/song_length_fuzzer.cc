// The song length search on arbitrary Z80 code: whatever the blocks hold, the search ends within
// its window, its answer keeps its own rules, and the same song gives the same answer twice.
//
// Input: a song as fuzz_song_input.h reads it, whose byte of choices picks with its low bit the
// 48K frame (69,888 T-states) over libgme's.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "check/length/song_length.h"
#include "fuzz_song_input.h"
#include "fuzz_target.h"

namespace {

using kestrune::check::SongLength;
using kestrune::length::LengthOptions;
using kestrune::length::SongImage;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::optional<FuzzSongInput> input = ReadFuzzSong(data, size);
  if (!input) return 0;
  const SongImage& song = input->song;
  LengthOptions options;
  if ((input->choices & 1) != 0) options.frameTstates = 69888;
  options.windowFrames = 60;
  options.silenceFrames = 20;
  FUZZ_CHECK(options.Valid());
  const SongLength result = kestrune::length::FindSongLength(song, options);
  CheckLengthRules(result, options);
  // The search is deterministic: a second run gives every field alike.
  FUZZ_CHECK(result == kestrune::length::FindSongLength(song, options));
  return 0;
}
