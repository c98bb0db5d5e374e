// Which stretches of a file overlap which: for each, how many others overlap it and the first few
// of those in the order given. Counted, not listed pair by pair: a file's block list can make
// every one of thousands of blocks overlap every other, and the work and memory grow only with
// the stretches (times a logarithm), not with those pairs.
#ifndef KESTRUNE_CHECK_INSPECT_OVERLAPPING_STRETCHES_H_
#define KESTRUNE_CHECK_INSPECT_OVERLAPPING_STRETCHES_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kestrune::check {

struct Stretch {
  std::int64_t begin;
  std::int64_t end;  // past the last byte; above begin
};

inline constexpr std::size_t kListedOverlaps = 4;

struct StretchOverlaps {
  int others = 0;                                    // the other stretches that overlap this one
  std::size_t listed = 0;                            // min(others, kListedOverlaps)
  std::array<std::size_t, kListedOverlaps> first{};  // their indices, the lowest first
};

// One result per stretch, in the order of `stretches`.
void FindOverlappingStretches(const std::vector<Stretch>& stretches,
                              std::vector<StretchOverlaps>& out);

}  // namespace kestrune::check

#endif  // KESTRUNE_CHECK_INSPECT_OVERLAPPING_STRETCHES_H_
