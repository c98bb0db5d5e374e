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

// A file name stays as it is while a terminal shows it as text; anything else quotes it whole.
TEST(PrintableTest, FileNames) {
  const struct {
    std::string name;
    std::string shown;
  } cases[] = {
      {"tunes/a b.ay", "tunes/a b.ay"},
      {"C:\\tunes\\\"x\".ay", "C:\\tunes\\\"x\".ay"},  // a quote inside, not first
      {"", ""},
      {"\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE.ay", "\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE.ay"},  // UTF-8
      {"\xE2\x82\xAC\xF0\x9F\x8E\xB5.ay", "\xE2\x82\xAC\xF0\x9F\x8E\xB5.ay"},
      {"\"a.ay", "\"\\\"a.ay\""},
      {"a\x1B[31mred.ay", "\"a\\x1B[31mred.ay\""},
      {"two\nlines.ay", "\"two\\x0Alines.ay\""},
      {"a\x7F.ay", "\"a\\x7F.ay\""},
      {"caf\xE9.ay", "\"caf\\xE9.ay\""},  // Latin-1: no UTF-8
      {"a\xC2\x9B"
       "31m.ay",
       "\"a\\xC2\\x9B31m.ay\""},                            // U+009B, a C1 control
      {"a\xE2\x80\xAEya.ay", "\"a\\xE2\\x80\\xAEya.ay\""},  // a direction override
      {"a\xE2\x81\xA6.ay", "\"a\\xE2\\x81\\xA6.ay\""},      // a direction isolate
      {"a\xC0\xAF.ay", "\"a\\xC0\\xAF.ay\""},               // an overlong form
      {"a\xED\xA0\x80.ay", "\"a\\xED\\xA0\\x80.ay\""},      // a surrogate
      {"a\xF4\x90\x80\x80", "\"a\\xF4\\x90\\x80\\x80\""},   // past U+10FFFF
      {"a\xE2\x82", "\"a\\xE2\\x82\""},                     // cut short
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PrintableName(c.name), c.shown);
  }
}

TEST(PrintableTest, QuotedBytesAndAddresses) {
  EXPECT_EQ(QuoteBytes(std::string("a\0\xFF\"", 4)), "\"a\\x00\\xFF\\\"\"");
  EXPECT_EQ(QuoteBytes(std::string(100, 'x')), "\"" + std::string(100, 'x') + "\"");  // never cut
}

}  // namespace
}  // namespace kestrune
