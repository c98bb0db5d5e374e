// A run of bytes of a file (or of the player's memory), and the runs that a set of them leaves
// uncovered.
#ifndef KESTRUNE_FORMAT_BYTE_RANGE_H_
#define KESTRUNE_FORMAT_BYTE_RANGE_H_

#include <cstdint>
#include <vector>

namespace kestrune {

// The bytes from `begin` up to, not including, `end`.
struct ByteRange {
  std::int64_t begin = 0;
  std::int64_t end = 0;

  std::int64_t size() const { return end - begin; }
  bool empty() const { return end <= begin; }
  // Whether a byte lies in both.
  bool Overlaps(const ByteRange& other) const {
    return !empty() && !other.empty() && begin < other.end && other.begin < end;
  }
  bool operator==(const ByteRange&) const = default;
};

// The runs of bytes of a file of `size` bytes that lie in none of `used`, in file order; runs
// that touch are one run. Work grows with used.size() only, never with `size`.
std::vector<ByteRange> UncoveredRuns(std::int64_t size, std::vector<ByteRange> used);

}  // namespace kestrune

#endif  // KESTRUNE_FORMAT_BYTE_RANGE_H_
