// Numeric and time values, through the lines that carry them.
#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <random>
#include <string>
#include <vector>

#include "script/number_parser.h"
#include "script/time_parser.h"
#include "support/line_fixture.h"
#include "support/outcome.h"

namespace kestrune {
namespace {

using testing::kAccepted;
using testing::ModuleWithOneBlock;
using testing::Outcome;
using enum LineErrorCode;

// One row of the "stack" and "songlength" tables: the text to the right of the equals sign and
// what the line must lead to. The 0 in rejected rows is a filler that nothing compares.
struct ValueCase {
  std::string value;
  Outcome outcome;
  long long expected;  // the stored value when accepted
};

TEST(NumberTest, ValuesOfAWordField) {
  // Two failures are told apart. Text that is no number, or a decimal beyond the signed 64-bit
  // range, gives kBadNumber; a number that was read but does not fit 0 to 65535 gives kOutOfRange.
  // So 9223372036854775807 is out of range, while the next number up is bad. The "#" form differs
  // from "$": it takes no sign before it, and a value too long for 64 bits is out of range, where
  // 17 significant digits after "$" are a bad number.
  const std::vector<ValueCase> cases = {
      {"#C000", kAccepted, 49152},
      {"$c000", kAccepted, 49152},
      {"0xC000", kAccepted, 49152},
      {"0Xc000", kAccepted, 49152},
      {"49152", kAccepted, 49152},
      {"65535", kAccepted, 65535},
      {"-0", kAccepted, 0},
      {"+$10", kAccepted, 16},
      {"+12", kAccepted, 12},
      {"000012", kAccepted, 12},
      {"#ffff", kAccepted, 65535},
      {"#0000000000000000000000FFFF", kAccepted, 65535},  // any number of "#" digits
      {"$00000000000000000010", kAccepted, 16},           // leading zeros are not significant
      {"-$FFFFFFFFFFFFFFFF", kAccepted, 1},               // the pattern -1, negated
      // Around 8 digits and 10 bytes, in every form.
      {"0", kAccepted, 0},
      {"$0", kAccepted, 0},
      {"00065535", kAccepted, 65535},
      {"000065535", kAccepted, 65535},
      {"0x0000FFFF", kAccepted, 65535},
      {"0x00000FFFF", kAccepted, 65535},
      {"#0000FFFF", kAccepted, 65535},
      {"$000000000", kAccepted, 0},
      {"99999999", kOutOfRange, 0},
      {"999999999", kOutOfRange, 0},
      {"$FFFFFFFF", kOutOfRange, 0},
      {"#FFFFFFFF", kOutOfRange, 0},
      {"0xFFFFFFFF", kOutOfRange, 0},
      {"$100000000", kOutOfRange, 0},
      {"12345678x", kBadNumber, 0},
      {"0x1234567G", kBadNumber, 0},
      {"65536", kOutOfRange, 0},
      {"4294967296", kOutOfRange, 0},
      {"#10000", kOutOfRange, 0},
      {"#100000000", kOutOfRange, 0},
      {"#10000000000000000000", kOutOfRange, 0},
      {"-1", kOutOfRange, 0},
      {"-$10", kOutOfRange, 0},
      {"$FFFFFFFFFFFFFFFF", kOutOfRange, 0},  // 16 digits from 8 up: a negative pattern
      {"$8000000000000000", kOutOfRange, 0},
      {"-$8000000000000000", kOutOfRange, 0},
      {"9223372036854775807", kOutOfRange, 0},
      {"-9223372036854775808", kOutOfRange, 0},
      {"9223372036854775808", kBadNumber, 0},  // beyond the signed 64-bit range
      {"-9223372036854775809", kBadNumber, 0},
      {"99999999999999999999", kBadNumber, 0},
      {"$10000000000000000", kBadNumber, 0},  // 17 significant digits
      {"1 2", kBadNumber, 0},
      {"1.0", kBadNumber, 0},
      {"1e3", kBadNumber, 0},
      {"x10", kBadNumber, 0},
      {"X10", kBadNumber, 0},
      {"#", kBadNumber, 0},
      {"# FF", kBadNumber, 0},
      {"+#10", kBadNumber, 0},
      {"#-1", kBadNumber, 0},
      {"#FG", kBadNumber, 0},
      {"$", kBadNumber, 0},
      {"0x", kBadNumber, 0},
      {"+", kBadNumber, 0},
      {"--1", kBadNumber, 0},
      {"1h", kBadNumber, 0},
      {"$ 10", kBadNumber, 0},
      {std::string("1\0"
                   "2",
                   3),
       kBadNumber, 0},  // a NUL inside is no end of the number
      {std::string("#1\0"
                   "F",
                   4),
       kBadNumber, 0},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.value);
    // A new module for each row, so that a value stored by an accepted row cannot satisfy a later
    // one.
    ModuleDescription module = ModuleWithOneBlock();
    EXPECT_EQ(Outcome::Of(ParseScriptLine(module, "stack = " + c.value)), c.outcome);
    if (c.outcome.accepted()) {
      EXPECT_EQ(module.CurrentSong().stack, c.expected);
    }
  }
}

TEST(NumberTest, ByteAndWordRanges) {
  // Values at and just past the ends of the ranges. Byte fields end at 255, so "loreg = #FF"
  // passes and "loreg = #100", which is 256, does not; "init" and "interrupt" are words and end at
  // 65535. Only the outcome is compared, not the stored value.
  const std::vector<std::pair<std::string, Outcome>> cases = {
      {"firstsong = 255", kAccepted},     {"firstsong = 256", kOutOfRange},
      {"hireg = -1", kOutOfRange},        {"loreg = #FF", kAccepted},
      {"loreg = #100", kOutOfRange},      {"fileversion = $100", kOutOfRange},
      {"playerversion = 0", kAccepted},   {"init = 65535", kAccepted},
      {"interrupt = 65536", kOutOfRange},
  };
  for (const auto& [line, outcome] : cases) {
    SCOPED_TRACE(line);
    ModuleDescription module = ModuleWithOneBlock();
    EXPECT_EQ(Outcome::Of(ParseScriptLine(module, line)), outcome);
  }
}

// Time values of "songlength"; "fadelength" differs only in accepting 0.
TEST(TimeTest, SongLengthValues) {
  // The stored unit is a frame, 50 to the second. "3:25.5" is 3 * 60 + 25.5 = 205.5 seconds, so
  // 10275 frames, while a value without a colon is already a count of frames. A sign in front
  // belongs to the minutes alone: "-1:90" is -60 + 90 = 30 seconds, or 1500 frames, and "-0:30" is
  // still 30 seconds. "21:50.7" is 1310.7 seconds and just reaches 65535; "21:50.71" rounds to
  // 65536 and is out of range.
  const std::vector<ValueCase> cases = {
      {"3:25.5", kAccepted, 10275},
      {"0:1", kAccepted, 50},
      {"1:0", kAccepted, 3000},
      {"1: 30", kAccepted, 4500},
      {"1:    30", kAccepted, 4500},
      {"0:0.25", kAccepted, 12},  // a tie, to even
      {"0:0.75", kAccepted, 38},
      {"0:0.01", kAccepted, 1},  // extended precision shows here
      {"0:0.05", kAccepted, 3},
      {"21:50.7", kAccepted, 65535},
      {"1500", kAccepted, 1500},
      {"$5DC", kAccepted, 1500},
      {"#5DC", kAccepted, 1500},
      {"x1:0", kAccepted, 3000},
      {"X1:0", kAccepted, 3000},
      {"0x1:0", kAccepted, 3000},
      {"$A:0", kAccepted, 30000},
      {"$000000001:0", kAccepted, 3000},  // leading zeros are not significant
      {"1:.", kAccepted, 3000},
      {"1:e3", kAccepted, 3000},  // no mantissa digits: 0 seconds
      {"1:.e-3", kAccepted, 3000},
      {"-1:90", kAccepted, 1500},
      {"+1:0", kAccepted, 3000},
      {"-0:30", kAccepted, 1500},
      {"0:+30", kAccepted, 1500},
      {"0:1e1", kAccepted, 500},
      {"0:.5E+1", kAccepted, 250},
      {"0:5.", kAccepted, 250},
      {"0:1200", kAccepted, 60000},
      {"0:0000000000000000000000000000001", kAccepted, 50},
      {"0:0.0000000000000000000000000000001e32", kAccepted, 500},
      {"1:1e-99999999999999999999", kAccepted, 3000},
      {"$FFFFFFFF:90", kAccepted, 1500},  // minutes -1
      {"0:-0.004", kOutOfRange, 0},       // rounds to no frame: songlength 0
      {"0", kOutOfRange, 0},
      {"0:0", kOutOfRange, 0},
      {"0:0.004", kOutOfRange, 0},
      {"21:50.71", kOutOfRange, 0},
      {"-1:30", kOutOfRange, 0},
      {"65536", kOutOfRange, 0},
      {"2147483647:0", kOutOfRange, 0},
      {"-2147483648:0", kOutOfRange, 0},
      {"0:1e99999999999999999999", kOutOfRange, 0},
      {"0:1e308", kOutOfRange, 0},
      {"0:-1e400", kOutOfRange, 0},
      {"abc", kBadNumber, 0},
      {"1.5", kBadNumber, 0},
      {"a:bc", kBadTime, 0},
      {"1:", kBadTime, 0},
      {":30", kBadTime, 0},
      {"1:2:3", kBadTime, 0},
      {"1:1,5", kBadTime, 0},
      {"1:-", kBadTime, 0},
      {"1:+", kBadTime, 0},
      {"1 :0", kBadTime, 0},
      {"1:\t30", kBadTime, 0},
      {"1:3 0", kBadTime, 0},
      {"1:30 x", kBadTime, 0},
      {"-$1:0", kBadTime, 0},
      {"+$1:0", kBadTime, 0},
      {"#1:0", kBadTime, 0},
      {"$:0", kBadTime, 0},
      {"0x:0", kBadTime, 0},
      {"$100000000:0", kBadTime, 0},  // nine significant digits
      {"2147483648:0", kBadTime, 0},
      {"-2147483649:0", kBadTime, 0},
      {"1.5:0", kBadTime, 0},
      {"0:inf", kBadTime, 0},
      {"0:nan", kBadTime, 0},
      {"0:infinity", kBadTime, 0},
      {"0:0x10", kBadTime, 0},
      {"0:1e", kBadTime, 0},
      {"0:1e+", kBadTime, 0},
      {"0:e", kBadTime, 0},
      {"0:..5", kBadTime, 0},
      {std::string("0:1\0"
                   "5",
                   5),
       kBadTime, 0},
      {std::string("1\0:5", 4), kBadTime, 0},
  };
  // The colon decides which error a malformed value gets: "1.5" has none and is a bad number,
  // "1.5:0" has one and is a bad time. A huge exponent is no syntax error, so "0:1e308" is out of
  // range.
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.value);
    ModuleDescription module = ModuleWithOneBlock();
    // Ties go to the even frame: "0:0.25" is 12.5 frames and gives 12, "0:0.75" is 37.5 and gives
    // 38. "0:0.01" looks like a tie at 0.5, but the double nearest to 0.01 lies slightly above it,
    // so the unrounded product is over one half and gives 1.
    EXPECT_EQ(Outcome::Of(ParseScriptLine(module, "songlength = " + c.value)), c.outcome);
    if (c.outcome.accepted()) {
      EXPECT_EQ(module.CurrentSong().songLength, c.expected);
    }
  }
}

// Seconds of digits and a point, as nearly every time has them, come out as the very double that
// std::from_chars reads from the same digits: checked over texts of 1 to 18 bytes, around the
// 15 digits up to which the digits are converted in one division.
TEST(TimeTest, PlainSecondsAreCorrectlyRounded) {
  // A fixed seed, so a failing text comes up again on the next run.
  std::mt19937_64 random(6);
  for (int round = 0; round < 20000; ++round) {
    const std::size_t size = 1 + random() % 18;
    std::string text;
    for (std::size_t i = 0; i < size; ++i) text.push_back(static_cast<char>('0' + random() % 10));
    // Three texts in four get a point. It replaces a digit, so the size drawn above still holds,
    // and it may come first or last.
    if (random() % 4 != 0) text[random() % size] = '.';
    // A one-byte text may have become a lone point, which gives std::from_chars no digits to read.
    if (text == ".") continue;
    SCOPED_TRACE(text);
    // Only the reference text gets the extra zero, which leaves its value unchanged; ParseSeconds
    // still has to take the bare leading point.
    const std::string full = text[0] == '.' ? "0" + text : text;
    double expected = 0;
    const auto result = std::from_chars(full.data(), full.data() + full.size(), expected);
    ASSERT_EQ(result.ec, std::errc());
    const std::optional<double> seconds = ParseSeconds(text);
    ASSERT_TRUE(seconds.has_value());
    // Compared exactly, not within a tolerance: a result that is off in the last bit must fail.
    EXPECT_EQ(*seconds, expected);
  }
}

TEST(TimeTest, FadeLengthAcceptsZero) {
  // 0.004 seconds is 0.2 of a frame and rounds to 0, on either side of zero.
  for (const char* value : {"0", "0:0", "0:0.004", "-0:0", "0:-0.004", "#0"}) {
    SCOPED_TRACE(value);
    ModuleDescription module = ModuleWithOneBlock();
    // A line that was accepted without storing anything would leave 77 behind.
    module.CurrentSong().fadeLength = 77;
    ASSERT_TRUE(ParseScriptLine(module, std::string("fadelength = ") + value).ok());
    EXPECT_EQ(module.CurrentSong().fadeLength, 0);
  }
}

// The seconds text is read the same way whatever the C locale says a decimal point is.
TEST(TimeTest, SecondsIgnoreTheLocale) {
  const char* const old_locale = std::setlocale(LC_NUMERIC, nullptr);
  // Copied, because the text that setlocale returns may be overwritten by the calls below.
  const std::string saved = old_locale != nullptr ? old_locale : "C";
  bool switched = false;
  for (const char* name : {"de_DE.UTF-8", "de_DE", "fr_FR.UTF-8", "ru_RU.UTF-8"}) {
    if (std::setlocale(LC_NUMERIC, name) != nullptr &&
        std::string_view(std::localeconv()->decimal_point) != ".") {
      switched = true;
      break;
    }
  }
  const std::optional<double> seconds = ParseSeconds("0.5");
  // Restored before the skip and the assertions, which may leave the function early. The locale
  // belongs to the whole process, so later tests would otherwise run with a decimal comma.
  std::setlocale(LC_NUMERIC, saved.c_str());
  if (!switched) GTEST_SKIP() << "no locale with a decimal comma is installed";
  ASSERT_TRUE(seconds.has_value());
  EXPECT_EQ(*seconds, 0.5);
}

}  // namespace
}  // namespace kestrune
