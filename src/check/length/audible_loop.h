// The audible loop: the sound repeats although the machine does not (its memory holds a counter
// that never comes back to an earlier value, say). Found at the end of the window from the
// frames' sound hashes.
#ifndef KESTRUNE_CHECK_LENGTH_AUDIBLE_LOOP_H_
#define KESTRUNE_CHECK_LENGTH_AUDIBLE_LOOP_H_

#include <cstdint>
#include <optional>
#include <span>

namespace kestrune::length {

struct PeriodicTail {
  std::uint32_t start = 0;
  std::uint32_t period = 0;
  bool operator==(const PeriodicTail&) const = default;
};

// The earliest start S, and for it the shortest period P, such that sounds[t] == sounds[t + P]
// for every t from S to the end, the repeating part holding at least two whole periods
// (sounds.size() - S >= 2 * P), and not every frame of a period silent (such a part is a
// silence, not a loop). The start comes first: the frames after a song's last event repeat
// with period 1, and that is not its loop. Nothing when there is no such period.
// O(sounds.size()).
// REQUIRES: silent.size() == sounds.size().
std::optional<PeriodicTail> FindPeriodicTail(std::span<const std::uint64_t> sounds,
                                             std::span<const std::uint8_t> silent);

}  // namespace kestrune::length

#endif  // KESTRUNE_CHECK_LENGTH_AUDIBLE_LOOP_H_
