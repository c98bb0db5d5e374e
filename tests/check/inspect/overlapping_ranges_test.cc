// Which ranges of a file overlap which: small layouts worked out by hand, and many random
// ranges against a comparison of every pair.
#include "check/inspect/overlapping_ranges.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/split_mix64.h"

namespace kestrune::check {
namespace {

// Every pair compared: what FindOverlappingRanges must give.
std::vector<RangeOverlaps> EveryPair(const std::vector<ByteRange>& ranges) {
  std::vector<RangeOverlaps> out(ranges.size());
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    for (std::size_t j = 0; j < ranges.size(); ++j) {
      if (i == j || ranges[j].begin >= ranges[i].end || ranges[i].begin >= ranges[j].end) {
        continue;
      }
      ++out[i].others;
      if (out[i].listed < kListedOverlaps) out[i].first[out[i].listed++] = j;
    }
  }
  return out;
}

std::string Describe(const RangeOverlaps& overlaps) {
  std::string text = std::to_string(overlaps.others) + ":";
  for (std::size_t k = 0; k < overlaps.listed; ++k) text += " " + std::to_string(overlaps.first[k]);
  return text;
}

std::vector<std::string> Described(const std::vector<RangeOverlaps>& all) {
  std::vector<std::string> out;
  for (const RangeOverlaps& overlaps : all) out.push_back(Describe(overlaps));
  return out;
}

TEST(OverlappingRangesTest, Layouts) {
  struct Case {
    std::string name;
    std::vector<ByteRange> ranges;
    std::vector<std::string> expected;  // per range: how many others, then the first of them
  };
  const std::vector<Case> cases = {
      {"none", {}, {}},
      {"alone", {{5, 9}}, {"0:"}},
      {"touching, apart", {{0, 4}, {4, 8}, {10, 12}}, {"0:", "0:", "0:"}},
      {"equal", {{3, 7}, {3, 7}, {3, 7}}, {"2: 1 2", "2: 0 2", "2: 0 1"}},
      {"nested", {{0, 10}, {2, 3}, {4, 6}}, {"2: 1 2", "1: 0", "1: 0"}},
      {"a chain", {{0, 3}, {2, 5}, {4, 7}}, {"1: 1", "2: 0 2", "1: 1"}},
      {"later in the file, earlier in the list",
       {{50, 60}, {0, 55}, {40, 45}},
       {"1: 1", "2: 0 2", "1: 1"}},
      {"more than are listed",
       {{0, 9}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {0, 9}},
       {"6: 1 2 3 4", "2: 0 6", "2: 0 6", "2: 0 6", "2: 0 6", "2: 0 6", "6: 0 1 2 3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<RangeOverlaps> out;
    FindOverlappingRanges(c.ranges, out);
    EXPECT_EQ(Described(out), c.expected);
    EXPECT_EQ(Described(out), Described(EveryPair(c.ranges)));
  }
}

// Few distinct places and lengths, so that there are many equal, nested and partly overlapping
// ranges; the same result each time, with memory reused.
TEST(OverlappingRangesTest, AsEveryPairCompared) {
  testing::SplitMix64 random(20261224);
  std::vector<RangeOverlaps> out;
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    const auto span = random.Between(1, 60);
    std::vector<ByteRange> ranges(static_cast<std::size_t>(random.Between(0, 120)));
    for (ByteRange& s : ranges) {
      s.begin = random.Between(-5, span);
      s.end = s.begin + random.Between(1, span / 3 + 1);
    }
    FindOverlappingRanges(ranges, out);
    ASSERT_EQ(Described(out), Described(EveryPair(ranges)));
  }
}

// Places far apart and on both sides of 0, so that ordering them takes every byte of the
// positions, with ranges that share places among them.
TEST(OverlappingRangesTest, FarApartAsEveryPairCompared) {
  testing::SplitMix64 random(20270103);
  constexpr std::int64_t kFar = std::int64_t{1} << 61;
  std::vector<RangeOverlaps> out;
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE(round);
    std::vector<ByteRange> ranges(static_cast<std::size_t>(random.Between(2, 80)));
    for (ByteRange& s : ranges) {
      const std::int64_t place = random.Between(-3, 3) * (kFar / 3) + random.Between(0, 40) * 257;
      s.begin = place;
      s.end = place + random.Between(1, 600);
    }
    FindOverlappingRanges(ranges, out);
    ASSERT_EQ(Described(out), Described(EveryPair(ranges)));
  }
}

}  // namespace
}  // namespace kestrune::check
