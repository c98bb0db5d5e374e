#include "check/inspect/overlapping_ranges.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

namespace kestrune::check {
namespace {

// How many of the lowest overlapping indices a group collects: one more than are listed, as a
// member does not list itself.
constexpr std::size_t kWanted = kListedOverlaps + 1;

// The distinct ranges, ordered by begin then end. Its members are a run of the ranges' order,
// which is in index order within a group.
struct Group {
  ByteRange range;
  std::size_t firstMember = 0;  // in that order
  std::size_t members = 0;
  // The lowest indices of all ranges that overlap it (its own members included).
  std::array<std::size_t, kWanted> lowest{};
  std::size_t collected = 0;
};

// Sorts `order`, indices of ranges, stably by `key(index)`: a radix sort a byte at a time over
// the span of the keys, which for a file's ranges takes two or three passes. A comparison sort
// of the thousands of ranges 2 KiB of a file can list was most of the inspection's time.
template <typename Key>
void StableSortBy(std::vector<std::size_t>& order, std::vector<std::size_t>& scratch,
                  const Key& key) {
  std::int64_t low = std::numeric_limits<std::int64_t>::max();
  std::int64_t high = std::numeric_limits<std::int64_t>::min();
  for (const std::size_t i : order) {
    low = std::min(low, key(i));
    high = std::max(high, key(i));
  }
  // Offsets from the lowest key, as unsigned numbers: every key's fits.
  const auto offset = [&](std::size_t i) {
    return static_cast<std::uint64_t>(key(i)) - static_cast<std::uint64_t>(low);
  };
  const std::uint64_t span = static_cast<std::uint64_t>(high) - static_cast<std::uint64_t>(low);
  scratch.resize(order.size());
  for (unsigned shift = 0; shift < 64 && (span >> shift) != 0; shift += 8) {
    std::array<std::size_t, 257> starts{};
    for (const std::size_t i : order) ++starts[((offset(i) >> shift) & 0xFF) + 1];
    for (std::size_t digit = 1; digit < starts.size(); ++digit) starts[digit] += starts[digit - 1];
    for (const std::size_t i : order) scratch[starts[(offset(i) >> shift) & 0xFF]++] = i;
    order.swap(scratch);
  }
}

constexpr std::int64_t kInactive = std::numeric_limits<std::int64_t>::min();

// The ends of the groups still collecting, in a tree of maxima over the groups' order: the groups
// that overlap a range are those before the first that begins at or past its end, whose end
// lies past its begin; each is found in logarithmic time and leaves the tree once it is full.
class OpenGroups {
 public:
  explicit OpenGroups(const std::vector<Group>& groups) {
    while (leaves_ < groups.size()) leaves_ *= 2;
    max_end_.assign(2 * leaves_, kInactive);
    for (std::size_t g = 0; g < groups.size(); ++g) max_end_[leaves_ + g] = groups[g].range.end;
    for (std::size_t node = leaves_ - 1; node > 0; --node) Update(node);
  }

  // Calls `found(g)` for every open group g below `limit` whose end lies past `begin`; it
  // returns whether the group stays open.
  template <typename Found>
  void Visit(std::size_t limit, std::int64_t begin, Found&& found) {
    VisitNode(1, 0, leaves_, limit, begin, found);
  }

 private:
  void Update(std::size_t node) {
    max_end_[node] = std::max(max_end_[2 * node], max_end_[2 * node + 1]);
  }

  template <typename Found>
  void VisitNode(std::size_t node, std::size_t low, std::size_t high, std::size_t limit,
                 std::int64_t begin, Found& found) {
    if (low >= limit || max_end_[node] <= begin) return;
    if (high - low == 1) {
      if (!found(low)) max_end_[node] = kInactive;
      return;
    }
    const std::size_t middle = low + (high - low) / 2;
    VisitNode(2 * node, low, middle, limit, begin, found);
    VisitNode(2 * node + 1, middle, high, limit, begin, found);
    Update(node);
  }

  std::size_t leaves_ = 1;
  std::vector<std::int64_t> max_end_;
};

}  // namespace

void FindOverlappingRanges(const std::vector<ByteRange>& ranges, std::vector<RangeOverlaps>& out) {
  out.assign(ranges.size(), RangeOverlaps{});
  if (ranges.size() < 2) return;
  // The ranges by end, and then by begin, end and index; the ends and the begins in order on
  // the way.
  std::vector<std::size_t> order(ranges.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::vector<std::size_t> scratch;
  StableSortBy(order, scratch, [&](std::size_t i) { return ranges[i].end; });
  std::vector<std::int64_t> begins, ends;
  begins.reserve(ranges.size());
  ends.reserve(ranges.size());
  for (const std::size_t i : order) ends.push_back(ranges[i].end);
  StableSortBy(order, scratch, [&](std::size_t i) { return ranges[i].begin; });
  for (const std::size_t i : order) begins.push_back(ranges[i].begin);

  std::vector<Group> groups;
  for (std::size_t k = 0; k < order.size(); ++k) {
    const ByteRange& s = ranges[order[k]];
    if (groups.empty() || groups.back().range.begin != s.begin ||
        groups.back().range.end != s.end) {
      Group group;
      group.range = s;
      group.firstMember = k;
      groups.push_back(group);
    }
    ++groups.back().members;
  }

  // The lowest overlapping indices: each range in index order joins every open group it
  // overlaps, so a group's first arrivals are its lowest.
  OpenGroups open(groups);
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    const ByteRange& s = ranges[i];
    const auto limit =
        std::lower_bound(groups.begin(), groups.end(), s.end,
                         [](const Group& g, std::int64_t end) { return g.range.begin < end; });
    open.Visit(static_cast<std::size_t>(limit - groups.begin()), s.begin, [&](std::size_t g) {
      Group& group = groups[g];
      group.lowest[group.collected++] = i;
      return group.collected < kWanted;
    });
  }

  // How many ranges overlap a group: those that begin before its end, less those among them
  // that end at or before its begin (every range ends after it begins).
  for (const Group& group : groups) {
    const auto overlapping =
        (std::lower_bound(begins.begin(), begins.end(), group.range.end) - begins.begin()) -
        (std::upper_bound(ends.begin(), ends.end(), group.range.begin) - ends.begin());
    for (std::size_t m = group.firstMember; m < group.firstMember + group.members; ++m) {
      const std::size_t self = order[m];
      RangeOverlaps& result = out[self];
      result.others = static_cast<int>(overlapping) - 1;
      for (std::size_t n = 0; n < group.collected; ++n) {
        if (result.listed == kListedOverlaps) break;
        if (group.lowest[n] != self) result.first[result.listed++] = group.lowest[n];
      }
    }
  }
}

}  // namespace kestrune::check
