// Measurements of rendered sound: how loud it is and which tone dominates it.
#ifndef KESTRUNE_CHECK_PLAY_AUDIO_ANALYSIS_H_
#define KESTRUNE_CHECK_PLAY_AUDIO_ANALYSIS_H_

#include <cstddef>
#include <span>
#include <vector>

#include "check/play/gme_player.h"

namespace kestrune::check {

// The two channels of a stereo sound averaged into one, scaled to -1..1.
std::vector<double> ToMono(const StereoSound& sound);

// The part of `samples` from frame `first` on, `count` frames long (cut at the end).
std::span<const double> Window(const std::vector<double>& samples, std::size_t first,
                               std::size_t count);

// Root mean square of the samples around their mean, in dB relative to full scale; -infinity for
// an empty or constant window.
double RmsLevelDb(std::span<const double> samples);

// A window counts as sounding when its level is above this. A single AY channel at a low volume
// is far above it; the emulator's idle output is far below.
inline constexpr double kSilenceLevelDb = -60.0;

// The frequency in Hz of the strongest spectral peak of the window (Hann-weighted), refined to a
// small fraction of the window's bin width. 0 for a window that is too short or silent.
double DominantFrequency(std::span<const double> samples, int sampleRate);

// The frequency of an AY tone period in libgme's clocking (the chip at 3546900 / 2 Hz).
double AyToneFrequency(int period);

}  // namespace kestrune::check

#endif  // KESTRUNE_CHECK_PLAY_AUDIO_ANALYSIS_H_
