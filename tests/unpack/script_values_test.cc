/*
 * Checks the text forms of script values, partly by reading them back with the script's own
 * parsers. Times and addresses are compared with fixed texts and then returned through the
 * parsers, every 16-bit frame count among them. Free texts take another path: their faults are
 * found, the faults are put into words, and the part a script can hold is compared on its own.
 */
#include "unpack/script_values.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "script/number_parser.h"
#include "script/time_parser.h"

namespace kestrune {
namespace {

TEST(ScriptValuesTest, TimesInMinutesAndSeconds) {
  // There are 50 frames to a second: 10275 / 50 = 205.5 s, which is 3:25.5. Zeros at the end of
  // the fraction are dropped (5 frames are 0.10 s, said as 0:00.1), and 3000 frames carry over
  // into a full minute.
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
TEST(ScriptValuesTest, EveryTimeComesBackExactly) {
  // The counter is wider than 16 bits, as a 16-bit one would wrap from 65535 to 0 and never end
  // the loop.
  for (unsigned frames = 0; frames <= 65535; ++frames) {
    const std::string text = TimeValue(static_cast<std::uint16_t>(frames));
    const Result<std::uint32_t> back = ParseTime(text);
    // Fatal checks stop at the first wrong count instead of reporting thousands.
    ASSERT_TRUE(back.ok()) << text;
    ASSERT_EQ(back.value(), frames) << text;
    ASSERT_NE(text.find(':'), std::string::npos) << text;
  }
}

TEST(ScriptValuesTest, AddressesInHexAndNumbersInDecimal) {
  EXPECT_EQ(AddressValue(0), "#0000");
  EXPECT_EQ(AddressValue(0x7FFE), "#7FFE");
  EXPECT_EQ(AddressValue(0xFFFF), "#FFFF");
  EXPECT_EQ(DecimalValue(0), "0");
  EXPECT_EQ(DecimalValue(255), "255");
  // Both ends of the 16-bit range, a value that needs leading zeros, and one with the top bit set.
  for (const unsigned value : {0u, 1u, 0x8000u, 0xFFFFu}) {
    const Result<std::uint32_t> back =
        ParseNumber(AddressValue(static_cast<std::uint16_t>(value)), ValueWidth::kWord);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.value(), value);
  }
}

TEST(ScriptValuesTest, TextFaults) {
  const struct {
    // Strings with a length, not plain pointers, so that the row with a NUL inside keeps all 3
    // bytes. The row with byte 26 splits its literal because the `b` would otherwise be read as
    // another hex digit of the escape.
    std::string text;
    bool carriage_return, end_of_input, blank_at_start, blank_at_end;
    // Empty when there is no fault. Blanks at both ends share one phrase instead of naming each
    // end.
    const char* words;
    std::string sayable;
  } cases[] = {
      {"Tune", false, false, false, false, "", "Tune"},
      {"", false, false, false, false, "", ""},
      {"a=b, \"x\"\n\x7F\xC3\xA9", false, false, false, false, "", "a=b, \"x\"\n\x7F\xC3\xA9"},
      {"one\rtwo", true, false, false, false, "a CR (which ends a script line)", "onetwo"},
      {"a\x1A"
       "b",
       false, true, false, false, "a byte 26 (which ends a script)", "ab"},
      {" lead", false, false, true, false, "a blank at its start (which a script trims)", "lead"},
      {"tail\t", false, false, false, true, "a blank at its end (which a script trims)", "tail"},
      {"\x01x\x1F", false, false, true, true, "blanks at both ends (which a script trims)", "x"},
      {"\r\n x\x1Ay", true, true, true, false,
       "a CR (which ends a script line), a byte 26 (which ends a script) and a blank at its "
       "start (which a script trims)",
       "xy"},
      {std::string("a\0b", 3), false, false, false, false, "", std::string("a\0b", 3)},
      {" \r ", true, false, true, true,
       "a CR (which ends a script line) and blanks at both ends (which a script trims)", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const TextFaults faults = FindTextFaults(c.text);
    EXPECT_EQ(faults.carriageReturn, c.carriage_return);
    EXPECT_EQ(faults.endOfInput, c.end_of_input);
    EXPECT_EQ(faults.blankAtStart, c.blank_at_start);
    EXPECT_EQ(faults.blankAtEnd, c.blank_at_end);
    EXPECT_EQ(DescribeTextFaults(faults), c.words);
    // Here CR and byte 26 are dropped wherever they stand, but blanks only at the ends; a text of
    // nothing else, such as blank, CR, blank, comes out empty.
    EXPECT_EQ(SayablePart(c.text), c.sayable);
  }
}

}  // namespace
}  // namespace kestrune
