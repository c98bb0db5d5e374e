// libgme's rendered sound, frame by frame on libgme's own grid, and whether it repeats where the
// length search heard a loop.
#ifndef KESTRUNE_CHECK_LENGTH_HEARD_CONFIRMATION_H_
#define KESTRUNE_CHECK_LENGTH_HEARD_CONFIRMATION_H_

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace kestrune::check {

// The first sample (at kSampleRate) of frame `frame` as libgme renders it: libgme turns clocks
// into samples through a ratio of 16 fractional bits, so a Spectrum frame (70,938 clocks of
// 3,546,900 Hz) lasts 70938 * 815 / 65536 = 882.18 samples, not 882, and a CPC frame (40,000 of
// 2,000,000 Hz) 881.96. `cpcFromFrame` is the first frame on the CPC's clock (0: none).
std::uint64_t LibgmeFrameStart(std::uint64_t frame, std::uint64_t cpcFromFrame);

// libgme's level (dBFS, RmsLevelDb) of each of the first `frames` frames of song `song` of the
// .ay file `bytes`; empty when libgme cannot play it. Rendered piece by piece: the memory is the
// levels'.
std::vector<double> LibgmeFrameLevels(std::string_view bytes, int song, std::uint32_t frames,
                                      std::uint32_t cpcFromFrame);

// Two frames' levels sound alike: both below the silence level, or within 1.5 dB (a period's
// frames play the same notes with their tones' phases moved).
bool SameFrameLevel(double a, double b);

// The share of the frames of one period from `intro` whose level differs from the level one
// period later (SameFrameLevel). REQUIRES: levels.size() >= intro + 2 * loop, loop > 0.
double LoopMismatch(const std::vector<double>& levels, std::uint32_t intro, std::uint32_t loop);

// What libgme's rendering says of a heard loop: the earliest intro from `heard.intro` on (up to
// the reference's, when there is one) from which libgme's frames repeat with period `heard.loop`
// no worse than from `reference`, a loop the machine is known to repeat with (no loop: {0, 0});
// nothing when there is none. Noise and a tone's phase move some frames' levels in any loop: the
// heard loop may differ in 2% more of its frames than the reference does (in 5% in all, without
// one).
struct LoopFrames {
  std::uint32_t intro = 0;
  std::uint32_t loop = 0;
};
std::optional<std::uint32_t> LibgmeHeardIntro(std::string_view bytes, int song, LoopFrames heard,
                                              LoopFrames reference, std::uint32_t cpcFromFrame);

}  // namespace kestrune::check

#endif  // KESTRUNE_CHECK_LENGTH_HEARD_CONFIRMATION_H_
