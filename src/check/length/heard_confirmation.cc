/*
 * Checks a heard loop against the sound libgme renders. The samples are cut into frames at the
 * boundaries LibgmeFrameStart gives, each frame is reduced to one level, and LibgmeHeardIntro
 * slides a window of one period over the levels until few enough frames differ from those a period
 * later. A failed rendering gives an empty list of levels, which ends as no intro at all.
 */
#include "check/length/heard_confirmation.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "check/play/audio_analysis.h"
#include "check/play/gme_player.h"

namespace kestrune::check {
namespace {

constexpr std::uint64_t kSpectrumClock = 3546900;
constexpr std::uint64_t kCpcClock = 2000000;
constexpr std::uint64_t kFramesPerSecond = 50;
constexpr double kLevelToleranceDb = 1.5;
constexpr double kMoreMismatch = 0.02;
constexpr double kMismatchWithoutReference = 0.05;

// Blip_Buffer's clock_rate_factor: the sample rate over the clock, in 16 fractional bits.
std::uint64_t ClockFactor(std::uint64_t clock) {
  // Adding 0.5 before the floor rounds to the nearest whole factor: 815 for the Spectrum clock and
  // 1445 for the CPC's.
  return static_cast<std::uint64_t>(
      std::floor(static_cast<double>(kSampleRate) / static_cast<double>(clock) * 65536.0 + 0.5));
}

}  // namespace

std::uint64_t LibgmeFrameStart(std::uint64_t frame, std::uint64_t cpcFromFrame) {
  static const std::uint64_t spectrum = ClockFactor(kSpectrumClock);
  static const std::uint64_t cpc = ClockFactor(kCpcClock);
  const std::uint64_t spectrumFrame = kSpectrumClock / kFramesPerSecond;
  const std::uint64_t cpcFrame = kCpcClock / kFramesPerSecond;
  // The shift binds looser than the products, so the fraction is dropped once, from the whole sum
  // of clocks: frame 6 starts at sample 5293, not at 6 * 882 = 5292.
  if (cpcFromFrame == 0 || frame <= cpcFromFrame) return frame * spectrumFrame * spectrum >> 16;
  // libgme carries the time of a clock change over as whole samples.
  return (cpcFromFrame * spectrumFrame * spectrum >> 16) +
         ((frame - cpcFromFrame) * cpcFrame * cpc >> 16);
}

std::vector<double> LibgmeFrameLevels(std::string_view bytes, int song, std::uint32_t frames,
                                      std::uint32_t cpcFromFrame) {
  std::string error;
  std::optional<GmePlayer> player =
      GmePlayer::Open(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), &error);
  if (!player || !player->Start(song).started()) return {};
  std::vector<double> levels;
  levels.reserve(frames);
  std::vector<double> pending;  // samples from the start of frame levels.size() on
  std::uint64_t pendingStart = 0;
  while (levels.size() < frames) {
    const std::vector<double> piece = ToMono(player->Render(1.0, &error));
    if (!error.empty() || piece.empty()) return {};
    pending.insert(pending.end(), piece.begin(), piece.end());
    std::size_t used = 0;
    while (levels.size() < frames) {
      // Both bounds are counted from the first sample still in `pending`. A frame ends where the
      // next starts, so no sample is skipped or used twice.
      const std::uint64_t start = LibgmeFrameStart(levels.size(), cpcFromFrame) - pendingStart;
      const std::uint64_t end = LibgmeFrameStart(levels.size() + 1, cpcFromFrame) - pendingStart;
      // A frame that runs past the samples rendered so far waits for the next piece.
      if (end > pending.size()) break;
      levels.push_back(RmsLevelDb(std::span<const double>(pending).subspan(start, end - start)));
      used = end;
    }
    // Erasing once per piece saves moving the rest for every frame; `pendingStart` must advance by
    // the same amount to keep the bounds in step.
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(used));
    pendingStart += used;
  }
  return levels;
}

bool SameFrameLevel(double a, double b) {
  return (a < kSilenceLevelDb && b < kSilenceLevelDb) || std::fabs(a - b) <= kLevelToleranceDb;
}

double LoopMismatch(const std::vector<double>& levels, std::uint32_t intro, std::uint32_t loop) {
  std::uint32_t differ = 0;
  for (std::size_t frame = intro; frame < intro + loop; ++frame) {
    if (!SameFrameLevel(levels[frame], levels[frame + loop])) ++differ;
  }
  return static_cast<double>(differ) / loop;
}

std::optional<std::uint32_t> LibgmeHeardIntro(std::string_view bytes, int song, LoopFrames heard,
                                              LoopFrames reference, std::uint32_t cpcFromFrame) {
  // The loop length is a divisor below.
  if (heard.loop == 0) return std::nullopt;
  const std::uint32_t lastIntro = reference.loop == 0 ? heard.intro : reference.intro;
  // The search below stops only on reaching `lastIntro` exactly, so a start beyond it must be
  // turned away here.
  if (lastIntro < heard.intro) return std::nullopt;
  // Enough for two periods from the last intro tried, and for two of the reference's own.
  const std::uint32_t frames =
      std::max(lastIntro + 2 * heard.loop, reference.intro + 2 * reference.loop);
  const std::vector<double> levels = LibgmeFrameLevels(bytes, song, frames, cpcFromFrame);
  if (levels.size() != frames) return std::nullopt;
  // If 3% of the reference's frames differ, the heard loop may differ in 5%.
  const double allowed =
      reference.loop == 0 ? kMismatchWithoutReference
                          : LoopMismatch(levels, reference.intro, reference.loop) + kMoreMismatch;
  // The mismatches of one period from each start, slid along: a frame in, a frame out.
  const auto differs = [&](std::size_t frame) {
    return SameFrameLevel(levels[frame], levels[frame + heard.loop]) ? 0 : 1;
  };
  std::uint32_t count = 0;
  for (std::size_t frame = heard.intro; frame < heard.intro + heard.loop; ++frame) {
    count += differs(frame);
  }
  for (std::uint32_t intro = heard.intro;; ++intro) {
    if (static_cast<double>(count) / heard.loop <= allowed) return intro;
    if (intro == lastIntro) return std::nullopt;
    // Going from `intro` to the next start drops frame `intro` and adds frame `intro +
    // heard.loop`. A difference of -1 wraps in unsigned arithmetic but still lowers the count by
    // one, which cannot pass zero because the dropped frame was counted.
    count += differs(intro + heard.loop) - differs(intro);
  }
}

}  // namespace kestrune::check
