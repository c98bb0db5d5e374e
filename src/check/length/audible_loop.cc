#include "check/length/audible_loop.h"

#include <algorithm>
#include <vector>

namespace kestrune::length {

std::optional<PeriodicTail> FindPeriodicTail(std::span<const std::uint64_t> sounds,
                                             std::span<const std::uint8_t> silent) {
  const std::size_t n = sounds.size();
  // The Z-function of the sequence read backwards: z[p] is how far the end of the sequence and
  // the end shifted back by p agree, so the last p + z[p] frames repeat with period p.
  const auto back = [&](std::size_t i) { return sounds[n - 1 - i]; };
  std::vector<std::uint32_t> z(n, 0);
  std::size_t left = 0;
  std::size_t right = 0;  // [left, right) is the rightmost window known to match the start
  for (std::size_t i = 1; i < n; ++i) {
    std::size_t length = 0;
    if (i < right) length = std::min<std::size_t>(right - i, z[i - left]);
    while (i + length < n && back(length) == back(i + length)) ++length;
    z[i] = static_cast<std::uint32_t>(length);
    if (i + length > right) {
      left = i;
      right = i + length;
    }
  }
  // silentBefore[t]: silent frames among the first t.
  std::vector<std::uint32_t> silentBefore(n + 1, 0);
  for (std::size_t t = 0; t < n; ++t) silentBefore[t + 1] = silentBefore[t] + (silent[t] != 0);

  std::optional<PeriodicTail> best;
  for (std::size_t period = 1; 2 * period <= n; ++period) {
    if (z[period] < period) continue;
    const std::size_t start = n - period - z[period];
    if (silentBefore[start + period] - silentBefore[start] == period) continue;
    if (!best || start < best->start) {
      best = PeriodicTail{static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(period)};
    }
  }
  return best;
}

}  // namespace kestrune::length
