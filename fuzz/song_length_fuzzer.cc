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

using kestrune::length::LengthOptions;
using kestrune::length::LengthResult;
using kestrune::length::SongImage;

bool Same(const LengthResult& a, const LengthResult& b) {
  return a.end == b.end && a.introFrames == b.introFrames && a.loopFrames == b.loopFrames &&
         a.exact == b.exact && a.machineIntroFrames == b.machineIntroFrames &&
         a.machineLoopFrames == b.machineLoopFrames && a.tstatesRun == b.tstatesRun;
}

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
  const LengthResult result = kestrune::length::FindSongLength(song, options);
  CheckLengthRules(result, options);
  FUZZ_CHECK(Same(result, kestrune::length::FindSongLength(song, options)));
  return 0;
}
