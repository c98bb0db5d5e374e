#include "script/keyword_suggestion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrune {
namespace {

TEST(NearestKeywordTest, TypingMistakesAndStrangers) {
  struct Case {
    std::string key;
    std::string nearest;  // empty: none
  };
  const std::vector<Case> cases = {
      {"song length", "songlength"},  // a blank too many
      {"songlenght", "songlength"},   // two letters swapped
      {"SongLen gth", "songlength"},  // letter case aside
      {"code adress", "codeaddress"}, // two mistakes in a long word
      {"codename", "codename"},
      {"autor", "author"},
      {"new song", "newsong"},
      {"hireg", "hireg"},
      {"hiregs", "hireg"},
      {"xyz", ""},
      {"comment", ""},
      {"length", ""},  // too far from songlength and fadelength alike
      {"", ""},
      {std::string(100, 'a'), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const std::optional<std::string_view> nearest = NearestKeyword(c.key);
    EXPECT_EQ(nearest ? std::string(*nearest) : std::string(), c.nearest);
  }
}

}  // namespace
}  // namespace kestrune
