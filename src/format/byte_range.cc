/*
 * Sorts the used ranges by start, then sweeps them once, emitting a gap wherever the next range
 * starts past the covered prefix.
 */
#include "format/byte_range.h"

#include <algorithm>

namespace kestrune {

std::vector<ByteRange> UncoveredRuns(std::int64_t size, std::vector<ByteRange> used) {
  std::sort(used.begin(), used.end(),
            [](const ByteRange& a, const ByteRange& b) { return a.begin < b.begin; });
  std::vector<ByteRange> runs;
  std::int64_t covered = 0;  // every byte before this is used
  for (const ByteRange& range : used) {
    if (range.empty()) continue;
    const std::int64_t begin = std::clamp<std::int64_t>(range.begin, 0, size);
    if (begin > covered) runs.push_back({covered, begin});
    // The maximum keeps a nested range from moving the mark back: after 0-10, 2-5 leaves it at 10.
    covered = std::max(covered, std::clamp<std::int64_t>(range.end, 0, size));
  }
  if (covered < size) runs.push_back({covered, size});
  return runs;
}

}  // namespace kestrune
