// The crafted files of kestrune-fix's tests: one short tune (the length tests' stepper, an intro
// and a loop of volume steps on channel A) laid out as other tools lay files out, then broken in
// exactly one way each, and the file Kestrune itself writes for the same tune.
#ifndef KESTRUNE_TESTS_FIX_FIX_FILES_H_
#define KESTRUNE_TESTS_FIX_FIX_FILES_H_

#include <fstream>
#include <iterator>
#include <string>

#include "support/ay_craft.h"

namespace kestrune::testing {

inline std::string StepperCode() {
  std::ifstream in(KESTRUNE_LENGTH_TUNES_DIR "/stepper.bin", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A song of the stepper: an intro of 3 frames and a loop of 10, 4 seconds long.
inline CraftedSong StepperSong(std::string name = "Stepper") {
  CraftedSong song;
  song.name = std::move(name);
  song.data.songLength = 200;
  song.data.fadeLength = 50;
  song.data.hiReg = 3;
  song.data.loReg = 10;
  song.points = {0x7FFE, 0x8000, 0x8003};
  song.blocks.push_back({0x8000, StepperCode()});
  return song;
}

inline CraftedFile StepperFile() {
  CraftedFile file;
  file.author = "Kestrune tests";
  file.misc = "a crafted file";
  file.songs.push_back(StepperSong());
  return file;
}

// The stepper with one more block of `length` bytes (a counting pattern nothing runs) at
// `address`, placed last in the file.
inline CraftedFile StepperWithBlock(std::uint16_t address, std::size_t length) {
  CraftedFile file = StepperFile();
  std::string data(length, '\0');
  for (std::size_t i = 0; i < length; ++i) data[i] = static_cast<char>(i * 7 + 1);
  file.songs[0].blocks.push_back({address, data});
  return file;
}

}  // namespace kestrune::testing

#endif  // KESTRUNE_TESTS_FIX_FIX_FILES_H_
