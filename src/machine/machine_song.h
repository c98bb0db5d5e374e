// What a player needs to start one song, and the clocks it runs at: the input of the machine and
// of the search that runs songs on it.
#ifndef KESTRUNE_MACHINE_MACHINE_SONG_H_
#define KESTRUNE_MACHINE_MACHINE_SONG_H_

#include <cstdint>
#include <vector>

#include "base/notation.h"

namespace kestrune::length {

// libgme's Spectrum clock of 3,546,900 Hz divided by 50.
inline constexpr std::uint32_t kSpectrumFrameTstates = 70938;
// libgme's Amstrad CPC clock of 2,000,000 Hz divided by 50; used once the song writes a CPC port.
inline constexpr std::uint32_t kCpcFrameTstates = 40000;
// The format stores lengths in 16 bits.
inline constexpr std::uint32_t kMaxStoredFrames = 65535;

// One block of a song: its bytes, already clipped to what the file holds.
struct Block {
  std::uint16_t address = 0;
  std::vector<std::uint8_t> bytes;
};

// What a player needs to start one song.
struct SongImage {
  std::uint16_t init = 0;       // 0: the first block's address
  std::uint16_t interrupt = 0;  // 0: no interrupt routine (the IM 2 start-up code)
  std::uint16_t stack = 0;
  std::uint8_t hiReg = 0;
  std::uint8_t loReg = 0;
  std::vector<Block> blocks;  // in the file's order; a later block overwrites an earlier one
};

}  // namespace kestrune::length

#endif  // KESTRUNE_MACHINE_MACHINE_SONG_H_
