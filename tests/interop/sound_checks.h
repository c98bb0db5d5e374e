// What the interop tests ask of libgme: open a built file, start a track and measure its sound.
#ifndef KESTRUNE_TESTS_INTEROP_SOUND_CHECKS_H_
#define KESTRUNE_TESTS_INTEROP_SOUND_CHECKS_H_

#include <filesystem>
#include <optional>
#include <string>

#include "check/play/audio_analysis.h"
#include "check/play/gme_player.h"

namespace kestrune::interop {

// Relative difference allowed between a measured and a programmed tone frequency. The nearest
// other notes of a melody lie 6 % away or more; libgme's resampling and the measurement itself
// stay well within 0.3 %.
inline constexpr double kFrequencyTolerance = 0.003;

// Opens the file with libgme; on failure records a test failure and returns nothing.
std::optional<check::GmePlayer> OpenWithGme(const std::filesystem::path& path);

struct Sound {
  std::string startError;  // empty when the track started
  std::string warning;     // libgme's warning on starting it, empty when none
  double levelDb = 0.0;
  double frequency = 0.0;  // dominant frequency, 0 when silent
};

// Starts `track` and measures the sound between `from` and `from + seconds` (in seconds).
Sound MeasureTrack(check::GmePlayer& player, int track, double from, double seconds);

// Whether `measured` is within kFrequencyTolerance of `expected`.
bool SameFrequency(double measured, double expected);

}  // namespace kestrune::interop

#endif  // KESTRUNE_TESTS_INTEROP_SOUND_CHECKS_H_
