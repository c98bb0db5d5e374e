/*
 * Checks how a script's path becomes the output path: the text from the last full stop on gives
 * way to ".ay", which is simply added where there is no full stop.
 */
#include "builder/output_name.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace kestrune {
namespace {

TEST(OutputPathForTest, NamingRules) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"tune.ini", "tune.ay"},
      {"tune.txt.ini", "tune.txt.ay"},
      {"tune", "tune.ay"},
      {"tune.", "tune.ay"},
      {"music/tune.ini", "music/tune.ay"},
      {"/abs/tune.ini", "/abs/tune.ay"},
      {"my.music/tune", "my.ay"},  // the last full stop may stand in a folder name
      {"./tune", ".ay"},
      {".ini", ".ay"},
      {"dir\\tune.ini", "dir\\tune.ay"},
  };
  // "tune." loses its bare full stop, so it gives "tune.ay".
  for (const auto& [script, output] : cases) {
    EXPECT_EQ(OutputPathFor(script), output) << script;
  }
}

}  // namespace
}  // namespace kestrune
