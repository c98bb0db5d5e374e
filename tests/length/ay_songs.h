// The songs of a .ay file mapped onto SongImage the way libgme loads them, for the tests over
// the sample files. A stand-in until the program's own reader of the format does this: it reads
// only what libgme's start_track reads, bounds-checked at every step.
#ifndef KESTRUNE_TESTS_LENGTH_AY_SONGS_H_
#define KESTRUNE_TESTS_LENGTH_AY_SONGS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "song_length.h"

namespace kestrune::length::testing {

struct StoredSong {
  std::string name;
  std::uint16_t lengthFrames = 0;  // what the file says; 0 when it says nothing
  std::uint16_t fadeFrames = 0;
  // Empty when libgme starts the song; else why it does not (or would read outside the file).
  std::string refusal;
  SongImage image;  // the blocks clipped as libgme clips them
};

// Every song of the file; empty when the file is not one libgme opens.
std::vector<StoredSong> ReadAySongs(const std::vector<std::uint8_t>& file);

}  // namespace kestrune::length::testing

#endif  // KESTRUNE_TESTS_LENGTH_AY_SONGS_H_
