// The song length search on arbitrary Z80 code: whatever the blocks hold, the search ends within
// its window, its answer keeps its own rules, and the same song gives the same answer twice.
//
// Input: init, interrupt and stack (16 bits each, high byte first), hiReg, loReg, a byte whose
// low bit picks the 48K frame (69,888 T-states) over libgme's, then blocks, each an address
// (16 bits), a length byte and that many bytes (cut at the end of the input).
#include <cstddef>
#include <cstdint>

#include "check/length/song_length.h"
#include "fuzz_target.h"

namespace {

using kestrune::length::Block;
using kestrune::length::EndKind;
using kestrune::length::LengthOptions;
using kestrune::length::LengthResult;
using kestrune::length::SongImage;

constexpr std::size_t kHeaderSize = 9;

std::uint16_t Word(const std::uint8_t* bytes) {
  return static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
}

bool Same(const LengthResult& a, const LengthResult& b) {
  return a.end == b.end && a.introFrames == b.introFrames && a.loopFrames == b.loopFrames &&
         a.exact == b.exact && a.machineIntroFrames == b.machineIntroFrames &&
         a.machineLoopFrames == b.machineLoopFrames && a.tstatesRun == b.tstatesRun;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kHeaderSize) return 0;
  SongImage song;
  song.init = Word(data);
  song.interrupt = Word(data + 2);
  song.stack = Word(data + 4);
  song.hiReg = data[6];
  song.loReg = data[7];
  LengthOptions options;
  if ((data[8] & 1) != 0) options.frameTstates = 69888;
  options.windowFrames = 60;
  options.silenceFrames = 20;
  for (std::size_t at = kHeaderSize; at + 3 <= size;) {
    Block block;
    block.address = Word(data + at);
    std::size_t length = data[at + 2];
    at += 3;
    if (length > size - at) length = size - at;
    block.bytes.assign(data + at, data + at + length);
    at += length;
    song.blocks.push_back(std::move(block));
  }
  FUZZ_CHECK(options.Valid());
  const LengthResult result = kestrune::length::FindSongLength(song, options);
  FUZZ_CHECK(result.framesRun <= options.windowFrames);
  FUZZ_CHECK(result.introFrames + result.loopFrames <= options.windowFrames);
  FUZZ_CHECK((result.end == EndKind::kLoop) == (result.loopFrames > 0));
  FUZZ_CHECK(result.suggestedLengthFrames >= 1);
  if (result.end == EndKind::kLoop && result.exact) {
    FUZZ_CHECK(result.machineLoopFrames % result.loopFrames == 0);
    FUZZ_CHECK(result.introFrames <= result.machineIntroFrames);
  }
  if (result.end == EndKind::kLoop && !result.exact) {
    FUZZ_CHECK(result.introFrames + 2 * result.loopFrames <= options.windowFrames);
  }
  FUZZ_CHECK(Same(result, kestrune::length::FindSongLength(song, options)));
  return 0;
}
