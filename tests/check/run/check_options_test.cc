// The time options of kestrune-check, value by value: which texts each accepts, the frames or
// seconds it makes of them, and the exact message of a refusal. The table was taken from the
// parser as it stood before it read times with the script's grammar, and holds it to that.
#include "check/run/check_options.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kestrune::check {
namespace {

// Each table row becomes an argument list, and what the parser makes of it is held either to the
// full message Refusal builds or to the value stored in the parsed options. One test covers the
// options counted in frames, at 50 to the second, the other those kept as seconds. Parse puts
// --length before --fade, --silence and --window, but not before --seconds and --time-limit. The
// value is an argument of its own, so an empty text or a leading minus sign goes in unchanged.
ParsedOptions Parse(const std::string& option, const std::string& value) {
  std::vector<std::string> arguments;
  if (option != "--seconds" && option != "--time-limit") arguments.push_back("--length");
  arguments.insert(arguments.end(), {option, value, "a.ay"});
  return ParseCheckOptions(arguments);
}

// Builds the whole message with the value quoted exactly as given, so a changed limit or wording
// in the parser fails every refused row of that option. An option without a branch here gets the
// last text, which --seconds and --time-limit share.
std::string Refusal(const std::string& option, const std::string& value) {
  if (option == "--fade")
    return "--fade needs a number of seconds from 0 to 1310.7, not '" + value + "'";
  if (option == "--silence") {
    return "--silence needs a number of seconds from 0.02 to 20000, not '" + value + "'";
  }
  if (option == "--window")
    return "--window needs a time M:SS from 0:01 to 333:20, not '" + value + "'";
  return option + " needs a number of seconds above 0 and up to 3600, not '" + value + "'";
}

// The mark for a refusal is -1 because 0 is a proper result: --fade takes "0" and "0.009" as 0
// frames.
struct FramesCase {
  const char* option;
  std::string value;
  std::int64_t frames;  // -1: refused
};

TEST(CheckOptionsTest, TimesInFramesAndTheirRefusals) {
  // The upper limit of --fade applies to the rounded count, not to the text: 1310.709 s is
  // 65535.45 frames and passes as 65535, while 1310.71 s is 65535.5, rounds to 65536 and is
  // refused.
  const std::vector<FramesCase> cases = {
      // --fade: seconds from 0, as whole frames rounded to the nearest, halves away from 0.
      {"--fade", "0", 0},
      {"--fade", "5", 250},
      {"--fade", ".5", 25},
      {"--fade", "5.", 250},
      {"--fade", "007.68", 384},
      {"--fade", "0.01", 1},
      {"--fade", "0.009", 0},
      {"--fade", "0.09", 5},  // 4.5 frames once multiplied in doubles: rounded up
      {"--fade", "0.03", 2},
      {"--fade", "1310.7", 65535},
      {"--fade", "1310.709", 65535},
      {"--fade", "1310.71", -1},
      {"--fade", "1311", -1},
      {"--fade", std::string(31, '0') + "1", 50},
      {"--fade", std::string(32, '0') + "1", -1},  // longer than 32 characters
      {"--fade", "", -1},
      {"--fade", ".", -1},
      {"--fade", "1.2.3", -1},
      {"--fade", "-1", -1},
      {"--fade", "+1", -1},
      {"--fade", "-0", -1},
      {"--fade", "1e2", -1},
      {"--fade", " 1", -1},
      {"--fade", "1 ", -1},
      {"--fade", "0x10", -1},
      {"--fade", "$10", -1},
      {"--fade", "0:05", -1},
      {"--fade", "inf", -1},
      {"--fade", "nan", -1},
      {"--fade", "1,5", -1},
      // --silence: the same, from 1 frame up to 1,000,000.
      {"--silence", "3", 150},
      {"--silence", "0.01", 1},
      {"--silence", "0.009", -1},
      {"--silence", "0", -1},
      {"--silence", "20000", 1000000},
      {"--silence", "20000.009", 1000000},
      {"--silence", "20000.01", 1000000},  // 20000.00999... s: just under half a frame more
      {"--silence", "20000.02", -1},
      {"--silence", "1e1", -1},
      {"--silence", ".", -1},
      {"--silence", "0:03", -1},
      // --window: minutes, ":" and two digits of seconds below 60.
      {"--window", "0:01", 50},
      {"--window", "15:00", 45000},
      {"--window", "333:20", 1000000},
      {"--window", "000000001:00", 3000},
      {"--window", "0000000001:00", -1},  // minutes longer than 9 digits
      {"--window", "333:21", -1},
      {"--window", "99999:00", -1},
      {"--window", "0:00", -1},
      {"--window", "1:60", -1},
      {"--window", "1:5", -1},
      {"--window", "1:005", -1},
      {"--window", "1:05.5", -1},
      {"--window", "1:05.", -1},
      {"--window", "15", -1},
      {"--window", ":05", -1},
      {"--window", "1:", -1},
      {"--window", "+1:00", -1},
      {"--window", "-1:00", -1},
      {"--window", "x1:00", -1},
      {"--window", "$1:00", -1},
      {"--window", "0x1:00", -1},
      {"--window", "1:+5", -1},
      {"--window", "1: 5", -1},
      {"--window", " 1:05", -1},
      {"--window", "1:00:00", -1},
      {"--window", "1:1e", -1},
      {"--window", "", -1},
  };
  for (const FramesCase& c : cases) {
    // All rows share one loop, so this is what names the option and value in a failure.
    SCOPED_TRACE(std::string(c.option) + " '" + c.value + "'");
    const ParsedOptions parsed = Parse(c.option, c.value);
    if (c.frames < 0) {
      EXPECT_EQ(parsed.error, Refusal(c.option, c.value));
      continue;
    }
    // An unexpected refusal ends the whole test here, before the options are read through
    // parsed.options; the rows after it do not run.
    ASSERT_EQ(parsed.error, "");
    const CheckOptions& options = *parsed.options;
    // Anything but --fade and --silence is read from windowFrames, so rows for another option need
    // a branch of their own.
    const std::uint32_t frames = std::string(c.option) == "--fade"      ? options.fadeFrames
                                 : std::string(c.option) == "--silence" ? options.silenceFrames
                                                                        : options.windowFrames;
    EXPECT_EQ(frames, c.frames);
  }
}

// Here 0 can mark a refusal, since both options accept only values above 0.
struct SecondsCase {
  const char* option;
  std::string value;
  double seconds;  // 0: refused
};

TEST(CheckOptionsTest, SecondsAndTheirRefusals) {
  const std::vector<SecondsCase> cases = {
      {"--seconds", "3", 3.0},
      {"--seconds", "0.5", 0.5},
      {"--seconds", ".25", 0.25},
      {"--seconds", "2.", 2.0},
      {"--seconds", "3600", 3600.0},
      {"--seconds", "0.0000001", 0.0000001},
      {"--seconds", "0.1234567890123456789", 0.1234567890123456789},
      {"--seconds", "3600.0000001", 0},
      {"--seconds", "0", 0},
      {"--seconds", "0.000", 0},
      {"--seconds", "", 0},
      {"--seconds", ".", 0},
      {"--seconds", "1..2", 0},
      {"--seconds", "-1", 0},
      {"--seconds", "+1", 0},
      {"--seconds", "1e1", 0},
      {"--seconds", " 1", 0},
      {"--seconds", "0:03", 0},
      {"--seconds", "0x3", 0},
      {"--seconds", std::string(32, '0') + "1", 0},
      {"--time-limit", "10", 10.0},
      {"--time-limit", "0.001", 0.001},
      {"--time-limit", "3600", 3600.0},
      {"--time-limit", "3601", 0},
      {"--time-limit", "0", 0},
      {"--time-limit", "1s", 0},
  };
  for (const SecondsCase& c : cases) {
    SCOPED_TRACE(std::string(c.option) + " '" + c.value + "'");
    const ParsedOptions parsed = Parse(c.option, c.value);
    // An exact comparison is enough, as refused rows hold a literal 0; even the smallest accepted
    // value, 0.0000001, goes on to the checks below.
    if (c.seconds == 0) {
      EXPECT_EQ(parsed.error, Refusal(c.option, c.value));
      continue;
    }
    ASSERT_EQ(parsed.error, "");
    const CheckOptions& options = *parsed.options;
    // The doubles must be equal to the last bit, with no tolerance, so the parser has to give the
    // same double as the compiler does for a literal such as 0.1234567890123456789.
    EXPECT_EQ(std::string(c.option) == "--seconds" ? options.seconds : options.timeLimit,
              c.seconds);
  }
}

}  // namespace
}  // namespace kestrune::check
