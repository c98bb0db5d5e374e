/*
 * Runs one table of texts through FindTextFaults, then hands the flags it returns to
 * DescribeTextFaults for the wording, while SayablePart gets the text itself and must return what
 * is left without the faults.
 */
#include "unpack/script_values.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrune {
namespace {

TEST(ScriptValuesTest, TextFaults) {
  const struct {
    std::string text;
    // Rows are filled by position, so swapping two of these flags still compiles.
    bool carriage_return, end_of_input, blank_at_start, blank_at_end;
    const char* words;
    // A std::string, as the row with an inner NUL needs its explicit length of 3.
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
    // Both blank flags together give one phrase, "blanks at both ends", not two.
    EXPECT_EQ(DescribeTextFaults(faults), c.words);
    // For "\r\n x\x1Ay", dropping the CR and byte 26 and trimming the leading newline and space
    // leaves "xy".
    EXPECT_EQ(SayablePart(c.text), c.sayable);
  }
}

}  // namespace
}  // namespace kestrune
