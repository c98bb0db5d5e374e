/*
 * Bridges the tests and the player: opens a file, renders a track from its start and reduces a
 * window of the sound to a level and a dominant frequency.
 */
#include "sound_checks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kestrune::interop {

std::optional<check::GmePlayer> OpenWithGme(const std::filesystem::path& path) {
  std::string error;
  std::optional<check::GmePlayer> player = check::GmePlayer::OpenFile(path.string(), &error);
  if (!player) ADD_FAILURE() << "libgme does not open " << path << ": " << error;
  return player;
}

Sound MeasureTrack(check::GmePlayer& player, int track, double from, double seconds) {
  Sound sound;
  check::StartResult start = player.Start(track);
  sound.startError = start.error;
  sound.warning = start.warning;
  // Level and frequency are still 0.0 here, so callers look at startError before they trust them.
  if (!start.started()) return sound;
  std::string error;
  // Rendering includes the skipped lead-in, which the window then cuts off.
  const std::vector<double> mono = check::ToMono(player.Render(from + seconds, &error));
  if (!error.empty()) sound.warning += "render: " + error;
  const auto first = static_cast<std::size_t>(std::lround(from * check::kSampleRate));
  const auto count = static_cast<std::size_t>(std::lround(seconds * check::kSampleRate));
  const std::span<const double> window = check::Window(mono, first, count);
  sound.levelDb = check::RmsLevelDb(window);
  sound.frequency = check::DominantFrequency(window, check::kSampleRate);
  return sound;
}

bool SameFrequency(double measured, double expected) {
  // The tolerance grows with the tone: 3 Hz at 1000 Hz. A silent track's 0 never matches a
  // positive frequency.
  return std::abs(measured - expected) <= kFrequencyTolerance * expected;
}

}  // namespace kestrune::interop
