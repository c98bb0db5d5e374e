/*
 * Turns rendered stereo samples into one channel and measures stretches of it: how loud they are
 * and which frequency is strongest. The measurements take a view of samples, such as one cut from
 * the mono result, and keep no state between calls. The frequency measurement uses the level as
 * its gate, finds a coarse peak with an FFT, then narrows it by evaluating the spectrum between
 * the bins.
 */
#include "check/play/audio_analysis.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>

namespace kestrune::check {

namespace {

// In-place iterative radix-2 FFT; the size must be a power of two.
void Fft(std::vector<std::complex<double>>& data) {
  const std::size_t n = data.size();
  // Puts the input in bit-reversed order, which the in-place butterflies below need. j counts
  // along with i but carries from the top bit down: for n = 8 it runs 4, 2, 6, 1, 5, 3, 7. The
  // test i < j swaps each pair once instead of swapping it back.
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; (j & bit) != 0; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(data[i], data[j]);
  }
  for (std::size_t length = 2; length <= n; length <<= 1) {
    const double angle = -2.0 * std::numbers::pi / static_cast<double>(length);
    const std::complex<double> step(std::cos(angle), std::sin(angle));
    for (std::size_t start = 0; start < n; start += length) {
      std::complex<double> w(1.0, 0.0);
      for (std::size_t k = 0; k < length / 2; ++k) {
        const std::complex<double> even = data[start + k];
        const std::complex<double> odd = data[start + k + length / 2] * w;
        data[start + k] = even + odd;
        data[start + k + length / 2] = even - odd;
        w *= step;
      }
    }
  }
}

// Magnitude of the windowed sequence's spectrum at `frequency` cycles per sample.
double MagnitudeAt(const std::vector<double>& weighted, double frequency) {
  // Sums the sequence against a rotating phasor, so the frequency need not fall on an FFT bin;
  // each call costs a full pass over the window.
  const std::complex<double> step = std::polar(1.0, -2.0 * std::numbers::pi * frequency);
  std::complex<double> w(1.0, 0.0);
  std::complex<double> sum(0.0, 0.0);
  for (std::size_t i = 0; i < weighted.size(); ++i) {
    sum += weighted[i] * w;
    // Renormalise now and then so that the rotation keeps its length.
    w *= step;
    if ((i & 1023) == 1023) w /= std::abs(w);
  }
  return std::abs(sum);
}

}  // namespace

std::vector<double> ToMono(const StereoSound& sound) {
  std::vector<double> mono(sound.frames());
  for (std::size_t i = 0; i < mono.size(); ++i) {
    // Dividing by 65536 averages and scales at once: 16384 in both channels gives 0.5.
    mono[i] = (static_cast<double>(sound.samples[2 * i]) + sound.samples[2 * i + 1]) / 65536.0;
  }
  return mono;
}

std::span<const double> Window(const std::vector<double>& samples, std::size_t first,
                               std::size_t count) {
  // Without this test the subtraction below would wrap around. The result is a view, so `samples`
  // must outlive it.
  if (first >= samples.size()) return {};
  return std::span<const double>(samples).subspan(first, std::min(count, samples.size() - first));
}

double RmsLevelDb(std::span<const double> samples) {
  if (samples.empty()) return -std::numeric_limits<double>::infinity();
  double mean = 0.0;
  for (double s : samples) mean += s;
  mean /= static_cast<double>(samples.size());
  double power = 0.0;
  for (double s : samples) power += (s - mean) * (s - mean);
  power /= static_cast<double>(samples.size());
  if (power <= 0.0) return -std::numeric_limits<double>::infinity();
  // The factor is 10 because this is power, not amplitude: a full-scale sine has power 0.5, about
  // -3 dB.
  return 10.0 * std::log10(power);
}

double DominantFrequency(std::span<const double> samples, int sampleRate) {
  const std::size_t n = samples.size();
  if (n < 64 || !(RmsLevelDb(samples) > kSilenceLevelDb)) return 0.0;
  double mean = 0.0;
  for (double s : samples) mean += s;
  mean /= static_cast<double>(n);
  std::vector<double> weighted(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double hann =
        0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / (n - 1.0));
    weighted[i] = (samples[i] - mean) * hann;
  }
  // Coarse search on a zero-padded FFT of at least twice the window's length.
  std::size_t size = 1;
  while (size < 2 * n) size <<= 1;
  std::vector<std::complex<double>> spectrum(size);
  std::copy(weighted.begin(), weighted.end(), spectrum.begin());
  Fft(spectrum);
  std::size_t best = 1;
  // Bin 0 is left out, so the range searched below starts at 0 or above; the upper half only
  // mirrors the lower for real input.
  for (std::size_t k = 2; k < size / 2; ++k) {
    if (std::abs(spectrum[k]) > std::abs(spectrum[best])) best = k;
  }
  // Fine search around the coarse peak on the exact spectrum: golden-section steps on the
  // magnitude between the neighbouring bins, down to a thousandth of a bin.
  const double bin = 1.0 / static_cast<double>(size);
  double low = (static_cast<double>(best) - 1.0) * bin;
  double high = (static_cast<double>(best) + 1.0) * bin;
  const double ratio = (std::sqrt(5.0) - 1.0) / 2.0;
  double a = high - ratio * (high - low);
  double b = low + ratio * (high - low);
  double magA = MagnitudeAt(weighted, a);
  double magB = MagnitudeAt(weighted, b);
  while (high - low > bin / 1000.0) {
    // The peak is sought on the side of the larger magnitude. With this ratio the inner point that
    // is kept lands where the other one is needed, so a step costs one new evaluation.
    if (magA < magB) {
      low = a;
      a = b;
      magA = magB;
      b = low + ratio * (high - low);
      magB = MagnitudeAt(weighted, b);
    } else {
      high = b;
      b = a;
      magB = magA;
      a = high - ratio * (high - low);
      magA = MagnitudeAt(weighted, a);
    }
  }
  return (low + high) / 2.0 * sampleRate;
}

// Period 252 gives about 439.8 Hz; the period must not be 0.
double AyToneFrequency(int period) { return 3546900.0 / (32.0 * period); }

}  // namespace kestrune::check
