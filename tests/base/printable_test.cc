#include "base/printable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrune {
namespace {

TEST(PrintableTest, EscapesControlBytesAndCutsLongTexts) {
  struct Case {
    std::string text;
    std::size_t max;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"songlength = 3:00", 60, "\"songlength = 3:00\""},
      {"", 60, "\"\""},
      {"a\tb\nc\rd", 60, "\"a\\tb\\nc\\rd\""},
      {std::string("\0\x01\x1F\x7F", 4), 60, "\"\\x00\\x01\\x1F\\x7F\""},
      {"say \"hi\" \\", 60, "\"say \\\"hi\\\" \\\\\""},
      {"\xC3\xA9t\xE9", 60, "\"\xC3\xA9t\xE9\""},  // bytes from 128 up stay as they are
      {"abcdefgh", 5, "\"abcde\"..."},
      {"abcde", 5, "\"abcde\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Printable(c.text, c.max), c.shown);
  }
}

}  // namespace
}  // namespace kestrune
