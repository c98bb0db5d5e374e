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
    HighBytes high = HighBytes::kAsTheyAre;
  };
  const std::vector<Case> cases = {
      {"songlength = 3:00", 60, "\"songlength = 3:00\""},
      {"", 60, "\"\""},
      {"a\tb\nc\rd", 60, "\"a\\x09b\\x0Ac\\x0Dd\""},
      {std::string("\0\x01\x1F\x7F", 4), 60, "\"\\x00\\x01\\x1F\\x7F\""},
      {"say \"hi\" \\", 60, "\"say \\\"hi\\\" \\\\\""},
      {"\xC3\xA9t\xE9", 60, "\"\xC3\xA9t\xE9\""},  // bytes from 128 up as they are
      {"\xC3\xA9t\xE9", 60, "\"\\xC3\\xA9t\\xE9\"", HighBytes::kEscaped},  // or escaped
      {"abcdefgh", 5, "\"abcde\"..."},
      {"abcde", 5, "\"abcde\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Printable(c.text, c.max, c.high), c.shown);
  }
}

TEST(PrintableTest, QuotedBytesAndAddresses) {
  EXPECT_EQ(QuoteBytes(std::string("a\0\xFF\"", 4)), "\"a\\x00\\xFF\\\"\"");
  EXPECT_EQ(QuoteBytes(std::string(100, 'x')), "\"" + std::string(100, 'x') + "\"");  // never cut
  EXPECT_EQ(HexAddress(0x8000), "#8000");
  EXPECT_EQ(HexAddress(0x1F), "#001F");
  EXPECT_EQ(HexAddress(0x10000), "#10000");
}

}  // namespace
}  // namespace kestrune
