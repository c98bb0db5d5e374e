/*
 * Checks half-open byte ranges: one test compares the runs that used ranges leave free, written as
 * text, with a table of cases, and the other probes Overlaps at its boundaries.
 */
#include "format/byte_range.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrune {
namespace {

// Keeps the order given, so a comparison also catches misordered runs; no ranges give an empty
// string.
std::string Described(const std::vector<ByteRange>& ranges) {
  std::string out;
  for (const ByteRange& range : ranges) {
    out += (out.empty() ? "" : " ") + std::to_string(range.begin) + "-" + std::to_string(range.end);
  }
  return out;
}

TEST(ByteRangeTest, UncoveredRuns) {
  struct Case {
    std::string name;
    std::int64_t size;
    std::vector<ByteRange> used;
    std::string runs;
  };
  // {7, 3} ends before it begins and counts as empty; {8, 40} in a file of 10 covers just 8-10.
  const std::vector<Case> cases = {
      {"nothing used", 10, {}, "0-10"},
      {"an empty file", 0, {{0, 0}}, ""},
      {"all used", 10, {{0, 10}}, ""},
      {"gaps between, before and after, in no order", 20, {{12, 15}, {3, 5}}, "0-3 5-12 15-20"},
      {"touching and overlapping ranges cover as one",
       20,
       {{0, 4}, {4, 9}, {2, 6}, {8, 12}},
       "12-20"},
      {"a range inside another", 10, {{0, 8}, {2, 3}}, "8-10"},
      {"empty ranges cover nothing", 10, {{0, 0}, {5, 5}, {7, 3}}, "0-10"},
      {"ranges reaching outside the file are cut at its ends",
       10,
       {{-5, 2}, {8, 40}, {50, 60}},
       "2-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Described(UncoveredRuns(c.size, c.used)), c.runs);
  }
}

TEST(ByteRangeTest, OverlapsNeedsACommonByte) {
  const ByteRange range{4, 8};
  // 4-8 ends before byte 8, so byte 7 is the one shared.
  EXPECT_TRUE(range.Overlaps({7, 9}));
  EXPECT_TRUE(range.Overlaps({0, 5}));
  EXPECT_TRUE(range.Overlaps({5, 6}));
  EXPECT_FALSE(range.Overlaps({8, 9}));  // touching
  EXPECT_FALSE(range.Overlaps({0, 4}));
  EXPECT_FALSE(range.Overlaps({5, 5}));  // empty, though inside
  // The extra parentheses keep the macro from splitting its argument at the comma inside the
  // braces.
  EXPECT_FALSE((ByteRange{5, 5}.Overlaps(range)));
}

}  // namespace
}  // namespace kestrune
