// Helpers of the song length tests: the test tunes' assembled blocks, .ay files built from them
// with the real builder, and what libgme makes of such a file, frame by frame.
#ifndef KESTRUNE_TESTS_LENGTH_LENGTH_SUPPORT_H_
#define KESTRUNE_TESTS_LENGTH_LENGTH_SUPPORT_H_

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "check/length/song_length.h"

namespace kestrune::check {
// How the tests print an end kind (found by argument-dependent lookup, in the type's namespace).
inline void PrintTo(SongEnd end, std::ostream* out) { *out << SongEndName(end); }
}  // namespace kestrune::check

namespace kestrune::length::testing {

using Bytes = std::vector<std::uint8_t>;

// Paths fixed when the tests are built.
std::filesystem::path TunesDir();
std::filesystem::path ExamplesDir();
// The real .ay files: the folder named by the environment variable KESTRUNE_AY_SAMPLES, else the
// one KESTRUNE_SAMPLES_DIR named when the tests were configured. It may be absent.
std::filesystem::path SamplesDir();
std::string PasmoPath();  // empty when pasmo was not found

Bytes ReadFileBytes(const std::filesystem::path& path);

// Every test tune loads its one block at 0x8000, with init at 0x8000 and the interrupt routine
// at 0x8003; some have a second init at 0x8006, one a third at 0x8009.
inline constexpr std::uint16_t kTuneAddress = 0x8000;
inline constexpr std::uint16_t kTuneInterrupt = 0x8003;
inline constexpr std::uint16_t kTuneSecondInit = 0x8006;
inline constexpr std::uint16_t kTuneThirdInit = 0x8009;
inline constexpr std::uint16_t kTuneStack = 0x7FFE;

// A song of one test tune (tunes/NAME.bin).
struct TuneSong {
  std::string tune;
  std::uint16_t init = kTuneAddress;
  std::uint8_t hiReg = 0;
  std::uint8_t loReg = 0;
};

// The song as FindSongLength takes it.
SongImage ImageOf(const TuneSong& song);

// A song of one block of `code` at `address`, with the test tunes' stack.
SongImage SongOf(std::uint16_t address, Bytes code, std::uint16_t init = 0,
                 std::uint16_t interrupt = 0);

// The .ay file of the songs, one after the other, built by the builder from a script.
// Records a test failure and returns nothing when the build fails.
Bytes BuildTuneFile(const std::vector<TuneSong>& songs);

// libgme's level of each frame (1/50 s) of song `track` of `file`, in dBFS, for the first
// `frames` frames; empty, with a test failure, when libgme cannot play it.
std::vector<double> GmeFrameLevels(const Bytes& file, int track, std::uint32_t frames);

// Two frame levels agree when both are below the silence level, or they are within this of each
// other. A period's frames play the same notes with the tone's phase moved: that moves a frame's
// level by a fraction of a dB, and up to about 1 dB in a frame at volume 0, whose sound is the
// output filter's fading answer to the step down and so depends on where in its cycle the tone
// was cut. Neighbouring volumes of the chip lie 2 dB and more apart.
inline constexpr double kLevelToleranceDb = 1.5;
bool SameLevel(double a, double b);

}  // namespace kestrune::length::testing

#endif  // KESTRUNE_TESTS_LENGTH_LENGTH_SUPPORT_H_
