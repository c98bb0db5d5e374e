/*
 * Turns songs into streams of heard frames and sorts a pair of streams into one of four verdicts.
 * The tests run in a fixed order and the first that holds wins: alike throughout, alike but for a
 * stretch, alike after a shift, and otherwise different.
 */
#include "check/length/heard_compare.h"

#include "machine/player_machine.h"

namespace kestrune::length {
namespace {

// The first of `count` frames from which a[fromA + t] and b[fromB + t] stop sounding alike;
// `count` when they never do.
std::uint32_t FirstDifference(const std::vector<HeardFrame>& a, std::size_t fromA,
                              const std::vector<HeardFrame>& b, std::size_t fromB,
                              std::uint32_t count) {
  // The matcher is fed the pairs in order, so each call starts a fresh one and nothing carries
  // over from another alignment.
  HeardMatch match;
  for (std::uint32_t t = 0; t < count; ++t) {
    if (!match.Next(a[fromA + t], b[fromB + t])) return t;
  }
  return count;
}

}  // namespace

std::vector<HeardFrame> HeardStreamOf(const SongImage& song, std::uint32_t frames,
                                      std::uint32_t frameTstates) {
  PlayerMachine machine(song, frameTstates);
  std::vector<HeardFrame> stream;
  stream.reserve(frames);
  for (std::uint32_t frame = 0; frame < frames; ++frame) {
    machine.RunFrame();
    stream.push_back(machine.lastHeard());
  }
  return stream;
}

HeardComparison CompareHeard(const std::vector<HeardFrame>& a, const std::vector<HeardFrame>& b,
                             std::uint32_t frames) {
  HeardComparison result;
  result.frames = frames;
  const std::uint32_t first = FirstDifference(a, 0, b, 0, frames);
  if (first == frames) {
    result.verdict = HeardComparison::Verdict::kSame;
    return result;
  }
  result.firstDifference = first;
  // From the end backwards: the last frame that differs, when the frames after it are alike.
  HeardMatch back;
  // With 1000 frames that differ only in 100 to 149, `first` is 100 and `last` stops at 150: 50
  // frames is under 500, so the verdict is a stretch ending at 149.
  std::uint32_t last = frames;
  while (last > first && back.Next(a[last - 1], b[last - 1])) --last;
  if (last < frames && last - first < frames / 2) {
    result.verdict = HeardComparison::Verdict::kStretch;
    result.lastDifference = last - 1;
    return result;
  }
  // Smaller shifts win, and at equal size the one where `b` starts later is tried first.
  for (std::uint32_t offset = 1; offset <= kMaxCompareOffset; ++offset) {
    if (FirstDifference(a, 0, b, offset, frames) == frames) {
      result.verdict = HeardComparison::Verdict::kOffset;
      result.offsetFrames = offset;
      return result;
    }
    if (FirstDifference(a, offset, b, 0, frames) == frames) {
      result.verdict = HeardComparison::Verdict::kOffset;
      result.offsetFrames = -static_cast<std::int64_t>(offset);
      return result;
    }
  }
  result.verdict = HeardComparison::Verdict::kDifferent;
  return result;
}

}  // namespace kestrune::length
