/*
 * Turns assembled tune blocks on disk into the two forms the tests measure: a SongImage for the
 * search, and a whole .ay file for libgme. ImageOf and BuildTuneFile read the same .bin and set
 * the same address, stack, interrupt and registers, so results from both can be compared. Failures
 * here are recorded without stopping the test, and the caller gets an empty or short result to
 * check for.
 */
#include "length_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <utility>

#include "base/notation.h"
#include "builder/block_files.h"
#include "builder/pipeline.h"

#if KESTRUNE_HAVE_GME
#include "check/length/heard_confirmation.h"
#include "check/play/audio_analysis.h"
#include "check/play/gme_player.h"
#endif

namespace kestrune::length::testing {

std::filesystem::path TunesDir() { return KESTRUNE_LENGTH_TUNES_DIR; }
std::filesystem::path ExamplesDir() { return KESTRUNE_EXAMPLES_DIR; }
std::filesystem::path SamplesDir() {
  // A variable set to the empty string counts as unset.
  const char* chosen = std::getenv("KESTRUNE_AY_SAMPLES");
  return chosen != nullptr && *chosen != 0 ? chosen : KESTRUNE_AY_SAMPLES_DIR;
}
std::string PasmoPath() { return KESTRUNE_PASMO; }

Bytes ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // EXPECT does not return: an unopened stream reads as empty, so the caller goes on with no
  // bytes.
  EXPECT_TRUE(in) << "cannot open " << path;
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

SongImage SongOf(std::uint16_t address, Bytes code, std::uint16_t init, std::uint16_t interrupt) {
  SongImage song;
  song.init = init;
  song.interrupt = interrupt;
  song.stack = kTuneStack;
  song.blocks.push_back(Block{address, std::move(code)});
  return song;
}

SongImage ImageOf(const TuneSong& song) {
  SongImage image;
  image.init = song.init;
  image.interrupt = kTuneInterrupt;
  image.stack = kTuneStack;
  image.hiReg = song.hiReg;
  image.loReg = song.loReg;
  image.blocks.push_back(Block{kTuneAddress, ReadFileBytes(TunesDir() / (song.tune + ".bin"))});
  return image;
}

// Each song gets its own newsong section, so track numbers follow the order of `songs`; songs
// sharing a tune put the same bytes under the same name again.
Bytes BuildTuneFile(const std::vector<TuneSong>& songs) {
  MemoryBlockFiles files;
  std::string script = "author = Kestrune tests\r\nmisc = song length test tunes\r\n";
  for (const TuneSong& song : songs) {
    const Bytes block = ReadFileBytes(TunesDir() / (song.tune + ".bin"));
    files.Put(song.tune + ".bin", std::string(block.begin(), block.end()));
    script += "newsong\r\nname = " + song.tune + "\r\nsonglength = 3:00\r\nfadelength = 0\r\n";
    // to_string promotes the 8-bit registers to int, so 65 is written as "65" and not as the
    // letter A.
    script += "hireg = " + std::to_string(song.hiReg) +
              "\r\nloreg = " + std::to_string(song.loReg) + "\r\n";
    script += "stack = " + HexAddress(kTuneStack) + "\r\ninit = " + HexAddress(song.init) +
              "\r\ninterrupt = " + HexAddress(kTuneInterrupt) + "\r\n";
    script +=
        "codename = " + song.tune + ".bin\r\ncodeaddress = " + HexAddress(kTuneAddress) + "\r\n";
  }
  const Result<std::string> image = BuildAyImage(script, files);
  if (!image.ok()) {
    ADD_FAILURE() << "the test file does not build: " << image.status().message();
    return {};
  }
  return Bytes(image.value().begin(), image.value().end());
}

bool SameLevel(double a, double b) {
#if KESTRUNE_HAVE_GME
  // Near silence a tiny change of amplitude spans many dB, and two levels of minus infinity would
  // differ by NaN, which fails the comparison below.
  if (a < check::kSilenceLevelDb && b < check::kSilenceLevelDb) return true;
#endif
  // The bound is inclusive: -20 and -21.5 agree, -20 and -22 do not.
  return std::fabs(a - b) <= kLevelToleranceDb;
}

#if KESTRUNE_HAVE_GME
std::vector<double> GmeFrameLevels(const Bytes& file, int track, std::uint32_t frames) {
  // On libgme's own grid of frames, so that long loops do not drift (heard_confirmation.h).
  std::vector<double> levels = check::LibgmeFrameLevels(
      std::string_view(reinterpret_cast<const char*>(file.data()), file.size()), track, frames, 0);
  // The short vector is still returned, so check its size before indexing by frame.
  if (levels.size() != frames) ADD_FAILURE() << "libgme does not play track " << track;
  return levels;
}
#else
std::vector<double> GmeFrameLevels(const Bytes&, int, std::uint32_t) { return {}; }
#endif

}  // namespace kestrune::length::testing
