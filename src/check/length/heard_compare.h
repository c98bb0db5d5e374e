// Whether two songs play the same, by what a listener hears: their sound streams (sound_stream.h)
// compared frame by frame, as they are, after one of them has started later, or but for a
// stretch in between.
#ifndef KESTRUNE_CHECK_LENGTH_HEARD_COMPARE_H_
#define KESTRUNE_CHECK_LENGTH_HEARD_COMPARE_H_

#include <cstdint>
#include <vector>

#include "check/length/song_length.h"
#include "machine/sound_stream.h"

namespace kestrune::length {

// The heard stream of the first `frames` frames of `song`, run as FindSongLength runs it.
std::vector<HeardFrame> HeardStreamOf(const SongImage& song, std::uint32_t frames,
                                      std::uint32_t frameTstates);

struct HeardComparison {
  enum class Verdict : std::uint8_t {
    kSame,       // the same streams from the start, for all the frames compared
    kOffset,     // the same once one of them has played offsetFrames more
    kStretch,    // the same but from firstDifference to lastDifference
    kDifferent,  // not the same from firstDifference on
  };
  Verdict verdict = Verdict::kDifferent;
  std::uint32_t frames = 0;  // the frames compared
  // kOffset: the frames by which the second song starts later than the first (negative: sooner).
  std::int64_t offsetFrames = 0;
  // kStretch and kDifferent: the first frame that differs; kStretch: the last one too.
  std::uint32_t firstDifference = 0;
  std::uint32_t lastDifference = 0;
};

// The offsets tried: up to this many frames (10 s) either way.
inline constexpr std::uint32_t kMaxCompareOffset = 500;

// Compares the first `frames` frames of `a` and `b`; each must hold frames + kMaxCompareOffset
// frames, so that an offset can be tried. A stretch counts only when the frames after it are the
// same up to the end and it is less than half of them; an offset only when no other verdict but
// kDifferent holds. REQUIRES: a.size(), b.size() >= frames + kMaxCompareOffset, frames > 0.
HeardComparison CompareHeard(const std::vector<HeardFrame>& a, const std::vector<HeardFrame>& b,
                             std::uint32_t frames);

}  // namespace kestrune::length

#endif  // KESTRUNE_CHECK_LENGTH_HEARD_COMPARE_H_
