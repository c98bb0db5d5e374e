// The notation of the values of a script: each form the programs write reads back through the
// script reader as exactly the value it came from.
#include "base/notation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "script/number_parser.h"
#include "script/time_parser.h"

namespace kestrune {
namespace {

TEST(NotationTest, TimesInMinutesAndSeconds) {
  const struct {
    std::uint16_t frames;
    const char* text;
  } cases[] = {
      {0, "0:00"},       {1, "0:00.02"},     {5, "0:00.1"},       {50, "0:01"},
      {384, "0:07.68"},  {2999, "0:59.98"},  {3000, "1:00"},      {7500, "2:30"},
      {10275, "3:25.5"}, {65535, "21:50.7"}, {60001, "20:00.02"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frames);
    EXPECT_EQ(TimeValue(c.frames), c.text);
  }
}

// Every frame count comes back exactly through the script reader, and every one is said as
// minutes and seconds: a frame is 0.02 s, which two decimals always hold. This is the proof that
// TimeValue never needs another form, such as the frame count, for a time the reader would read
// otherwise.
TEST(NotationTest, EveryTimeComesBackExactly) {
  for (unsigned frames = 0; frames <= 65535; ++frames) {
    const std::string text = TimeValue(static_cast<std::uint16_t>(frames));
    const Result<std::uint32_t> back = ParseTime(text);
    ASSERT_TRUE(back.ok()) << text;
    ASSERT_EQ(back.value(), frames) << text;
    ASSERT_NE(text.find(':'), std::string::npos) << text;
  }
}

TEST(NotationTest, AddressesInHexAndNumbersInDecimal) {
  EXPECT_EQ(HexAddress(0), "#0000");
  EXPECT_EQ(HexAddress(0x7FFE), "#7FFE");
  EXPECT_EQ(HexAddress(0xFFFF), "#FFFF");
  EXPECT_EQ(HexAddress(0x1F), "#001F");
  EXPECT_EQ(HexAddress(0x10000), "#10000");  // past 16 bits: more digits, nothing cut
  EXPECT_EQ(DecimalValue(0), "0");
  EXPECT_EQ(DecimalValue(255), "255");
  for (const unsigned value : {0u, 1u, 0x8000u, 0xFFFFu}) {
    const Result<std::uint32_t> back =
        ParseNumber(HexAddress(static_cast<std::uint16_t>(value)), ValueWidth::kWord);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.value(), value);
  }
}

// The reports' form, with both decimals always, reads back exactly too, and says the same time as
// the script's shortest form.
TEST(NotationTest, EveryReportTimeComesBackExactly) {
  for (unsigned frames = 0; frames <= 65535; ++frames) {
    std::string text;
    AppendFrames(text, frames);
    const Result<std::uint32_t> back = ParseTime(text);
    ASSERT_TRUE(back.ok()) << text;
    ASSERT_EQ(back.value(), frames) << text;
    ASSERT_EQ(text.rfind(TimeValue(static_cast<std::uint16_t>(frames)), 0), 0u) << text;
  }
}

TEST(NotationTest, AppendedHexKeepsItsDigits) {
  std::string out;
  AppendHexWord(out, 0x1F);
  out += ' ';
  AppendHexWord(out, 0x12345);  // the low 16 bits
  out += ' ';
  AppendHexByte(out, 0x0C);
  EXPECT_EQ(out, "#001F #2345 #0C");
  EXPECT_EQ(DecimalValue(-32768), "-32768");
}

}  // namespace
}  // namespace kestrune
