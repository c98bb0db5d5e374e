// Which ranges of a file overlap which: for each, how many others overlap it and the first few
// of those in the order given. Counted, not listed pair by pair: a file's block list can make
// every one of thousands of blocks overlap every other, and the work and memory grow only with
// the ranges (times a logarithm), not with those pairs.
#ifndef KESTRUNE_CHECK_INSPECT_OVERLAPPING_RANGES_H_
#define KESTRUNE_CHECK_INSPECT_OVERLAPPING_RANGES_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "format/byte_range.h"

namespace kestrune::check {

inline constexpr std::size_t kListedOverlaps = 4;

struct RangeOverlaps {
  int others = 0;                                    // the other ranges that overlap this one
  std::size_t listed = 0;                            // min(others, kListedOverlaps)
  std::array<std::size_t, kListedOverlaps> first{};  // their indices, the lowest first
};

// One result per range, in the order of `ranges`. REQUIRES: no range is empty.
void FindOverlappingRanges(const std::vector<ByteRange>& ranges, std::vector<RangeOverlaps>& out);

}  // namespace kestrune::check

#endif  // KESTRUNE_CHECK_INSPECT_OVERLAPPING_RANGES_H_
