/*
 * Checks that interning a text gives a dense index, counted from 0 in order of first appearance,
 * and that the same bytes later give the same index.
 */
#include "model/intern_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrune {
namespace {

TEST(InternTableTest, GivesFirstMetOrderAndFindsEqualTextsAgain) {
  InternTable table;
  struct Step {
    std::string text;
    std::int32_t index;
  };
  const std::vector<Step> steps = {
      {"Tune", 0},
      {"tune", 1},  // letter case matters
      {"Tune", 0},
      {"", 2},
      {"Tune ", 3},  // nothing is trimmed
      {std::string("a\0b", 3), 4},
      {std::string("a\0c", 3), 5},  // NUL is an ordinary byte
      {"", 2},
  };
  // Order matters: the expected indices count the distinct texts met so far, so the second "Tune"
  // adds nothing and "" becomes 2.
  for (const Step& step : steps) {
    SCOPED_TRACE(step.text);
    EXPECT_EQ(table.Intern(step.text), step.index);
  }
  EXPECT_EQ(table.size(), 6);
  EXPECT_EQ(table.Text(4), std::string("a\0b", 3));
  EXPECT_EQ(table.Text(2), "");
}

TEST(InternTableTest, KeepsIndicesAndTextsAcrossGrowth) {
  InternTable table;
  constexpr int kCount = 200000;
  for (int i = 0; i < kCount; ++i) {
    ASSERT_EQ(table.Intern("text" + std::to_string(i)), i);
  }
  // Going back from the last index in strides of 997 samples old and new entries alike, and the
  // unchanged size afterwards shows that these lookups added none.
  for (int i = kCount - 1; i >= 0; i -= 997) {
    EXPECT_EQ(table.Intern("text" + std::to_string(i)), i);
    EXPECT_EQ(table.Text(i), "text" + std::to_string(i));
  }
  EXPECT_EQ(table.size(), kCount);
  table.Clear();
  EXPECT_EQ(table.size(), 0);
  EXPECT_EQ(table.Intern("text5"), 0);
}

}  // namespace
}  // namespace kestrune
