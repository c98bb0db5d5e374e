// The song that the length search's targets read from their input, and the rules of the search's
// answer that they check. The input: init, interrupt and stack
// (16 bits each, high byte first), hiReg, loReg, a byte of choices for the target, then blocks,
// each an address (16 bits), a length byte and that many bytes (cut at the end of the input).
#ifndef KESTRUNE_FUZZ_FUZZ_SONG_INPUT_H_
#define KESTRUNE_FUZZ_FUZZ_SONG_INPUT_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include "check/length/song_length.h"
#include "fuzz_target.h"

struct FuzzSongInput {
  kestrune::length::SongImage song;
  std::uint8_t choices = 0;
};

// The song the input describes; nothing for an input shorter than the fields before the blocks.
inline std::optional<FuzzSongInput> ReadFuzzSong(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kHeaderSize = 9;
  if (size < kHeaderSize) return std::nullopt;
  const auto word = [&](std::size_t at) {
    return static_cast<std::uint16_t>(data[at] << 8 | data[at + 1]);
  };
  FuzzSongInput input;
  input.song.init = word(0);
  input.song.interrupt = word(2);
  input.song.stack = word(4);
  input.song.hiReg = data[6];
  input.song.loReg = data[7];
  input.choices = data[8];
  for (std::size_t at = kHeaderSize; at + 3 <= size;) {
    kestrune::length::Block block;
    block.address = word(at);
    std::size_t length = data[at + 2];
    at += 3;
    if (length > size - at) length = size - at;
    block.bytes.assign(data + at, data + at + length);
    at += length;
    input.song.blocks.push_back(std::move(block));
  }
  return input;
}

// The rules that every answer of the search keeps, whatever the code.
inline void CheckLengthRules(const kestrune::check::SongLength& result,
                             const kestrune::length::LengthOptions& options) {
  FUZZ_CHECK(result.framesRun <= options.windowFrames);
  FUZZ_CHECK(result.introFrames + result.loopFrames <= options.windowFrames);
  FUZZ_CHECK((result.end == kestrune::check::SongEnd::kLoop) == (result.loopFrames > 0));
  FUZZ_CHECK(result.suggestedLengthFrames >= 1);
  if (result.end == kestrune::check::SongEnd::kLoop && result.exact) {
    FUZZ_CHECK(result.machineLoopFrames % result.loopFrames == 0);
    FUZZ_CHECK(result.introFrames <= result.machineIntroFrames);
  }
  if (result.end == kestrune::check::SongEnd::kLoop && !result.exact) {
    FUZZ_CHECK(result.introFrames + 2 * result.loopFrames <= options.windowFrames);
  }
}

#endif  // KESTRUNE_FUZZ_FUZZ_SONG_INPUT_H_
