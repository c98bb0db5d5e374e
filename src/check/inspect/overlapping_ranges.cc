#include "check/inspect/overlapping_ranges.h"

#include <algorithm>
#include <limits>

namespace kestrune::check {
namespace {

// The distinct ranges, ordered by begin then end, each with its members in index order.
struct Group {
  ByteRange range;
  std::vector<std::size_t> members;
  // The lowest indices of all ranges that overlap it (its own members included), up to one
  // more than are listed, as a member does not list itself.
  std::vector<std::size_t> lowest;
};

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
  std::vector<std::size_t> order(ranges.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const ByteRange& x = ranges[a];
    const ByteRange& y = ranges[b];
    if (x.begin != y.begin) return x.begin < y.begin;
    if (x.end != y.end) return x.end < y.end;
    return a < b;
  });
  std::vector<Group> groups;
  for (const std::size_t i : order) {
    const ByteRange& s = ranges[i];
    if (groups.empty() || groups.back().range.begin != s.begin ||
        groups.back().range.end != s.end) {
      groups.push_back({s, {}, {}});
    }
    groups.back().members.push_back(i);
  }

  // How many ranges overlap a group: those that begin before its end, less those among them
  // that end at or before its begin (every range ends after it begins).
  std::vector<std::int64_t> begins, ends;
  begins.reserve(ranges.size());
  ends.reserve(ranges.size());
  for (const ByteRange& s : ranges) {
    begins.push_back(s.begin);
    ends.push_back(s.end);
  }
  std::sort(begins.begin(), begins.end());
  std::sort(ends.begin(), ends.end());

  // The lowest overlapping indices: each range in index order joins every open group it
  // overlaps, so a group's first arrivals are its lowest.
  const std::size_t wanted = kListedOverlaps + 1;
  OpenGroups open(groups);
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    const ByteRange& s = ranges[i];
    const auto limit =
        std::lower_bound(groups.begin(), groups.end(), s.end,
                         [](const Group& g, std::int64_t end) { return g.range.begin < end; });
    open.Visit(static_cast<std::size_t>(limit - groups.begin()), s.begin, [&](std::size_t g) {
      groups[g].lowest.push_back(i);
      return groups[g].lowest.size() < wanted;
    });
  }

  for (const Group& group : groups) {
    const auto overlapping =
        (std::lower_bound(begins.begin(), begins.end(), group.range.end) - begins.begin()) -
        (std::upper_bound(ends.begin(), ends.end(), group.range.begin) - ends.begin());
    for (const std::size_t self : group.members) {
      RangeOverlaps& result = out[self];
      result.others = static_cast<int>(overlapping) - 1;
      for (const std::size_t other : group.lowest) {
        if (result.listed == kListedOverlaps) break;
        if (other != self) result.first[result.listed++] = other;
      }
    }
  }
}

}  // namespace kestrune::check
