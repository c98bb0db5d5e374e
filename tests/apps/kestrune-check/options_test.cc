// kestrune-check's command line. The time options value by value: which texts each accepts, the
// frames or seconds it makes of them, and the exact message of a refusal; their table was taken
// from the parser as it stood before it read times with the script's grammar, and holds it to
// that. Then the words themselves, their refusals and the mode a command line asks for.
#include "kestrune-check/options.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kestrune::check {
namespace {

// Puts one option and its value into a command line that is otherwise in order, so that a refusal
// can come from the value alone. --fade is refused unless --length is there, so the options
// measured in frames get it in front, while --seconds and --time-limit go without. The file at the
// end keeps "no file given" from taking the place of the message under test.
ParsedOptions Parse(const std::string& option, const std::string& value) {
  std::vector<std::string> arguments;
  if (option != "--seconds" && option != "--time-limit") arguments.push_back("--length");
  // The value goes in as a word of its own, even when it is empty or begins with a dash: "-1"
  // after --fade must be refused as a value, not as an unknown option.
  arguments.insert(arguments.end(), {option, value, "a.ay"});
  return ParseCheckOptions(arguments);
}

// Builds the expected refusal, which quotes the value as typed. The upper ends are frame limits
// turned into seconds at 50 frames a second: 65535 / 50 = 1310.7 for --fade and 1000000 / 50 =
// 20000 for --silence. They are written out here, so a changed limit needs a change both here and
// in the tables below.
std::string Refusal(const std::string& option, const std::string& value) {
  if (option == "--fade")
    return "--fade needs a number of seconds from 0 to 1310.7, not '" + value + "'";
  // The 0.02 of the message is one whole frame. Rounding comes before the lower limit: 0.01 is
  // half a frame, becomes 1 and is accepted, while 0.009 is 0.45 frames, becomes 0 and is refused.
  if (option == "--silence") {
    return "--silence needs a number of seconds from 0.02 to 20000, not '" + value + "'";
  }
  // The upper end is the same 1000000 frames as for --silence, written in minutes: 333 * 60 + 20 =
  // 20000 seconds.
  if (option == "--window")
    return "--window needs a time M:SS from 0:01 to 333:20, not '" + value + "'";
  // Serves both --seconds and --time-limit, which share one range, so the option's own name goes
  // into the text.
  return option + " needs a number of seconds above 0 and up to 3600, not '" + value + "'";
}

// The count is signed because 0 is a proper result for --fade and cannot stand for a refusal. The
// value is a std::string so that rows can build long runs of zeros.
struct FramesCase {
  const char* option;
  std::string value;
  std::int64_t frames;  // -1: refused
};

TEST(CheckOptionsTest, TimesInFramesAndTheirRefusals) {
  // The rows near a limit show where rounding decides. For --fade, 1310.709 * 50 = 65535.45 comes
  // down to 65535 and passes, while 1310.71 * 50 = 65535.5 goes up to 65536 and is refused. Length
  // is judged apart from worth: 31 zeros and a 1 make 32 characters and read as one second, 50
  // frames, but one more zero is refused. In --window nine digits of minutes still pass, so
  // 000000001:00 is 60 seconds or 3000 frames.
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
    // Every row fails at the same source line, so the trace is what names the row.
    SCOPED_TRACE(std::string(c.option) + " '" + c.value + "'");
    const ParsedOptions parsed = Parse(c.option, c.value);
    // A refusal leaves no options behind, so the row ends here, before the dereference below.
    if (c.frames < 0) {
      EXPECT_EQ(parsed.error, Refusal(c.option, c.value));
      continue;
    }
    // This has to be an ASSERT: after a refusal the optional is empty and reading it is undefined.
    // A failure leaves the whole test, so the later rows are not run.
    ASSERT_EQ(parsed.error, "");
    const CheckOptions& options = *parsed.options;
    // The last branch takes whatever is neither --fade nor --silence, so a row for a new option
    // needs a branch of its own. The std::string makes == compare the text; between a const char
    // pointer and a literal it would compare addresses.
    const std::uint32_t frames = std::string(c.option) == "--fade"      ? options.fadeFrames
                                 : std::string(c.option) == "--silence" ? options.silenceFrames
                                                                        : options.windowFrames;
    EXPECT_EQ(frames, c.frames);
  }
}

// Here 0 can mark a refusal, because 0 itself lies outside the range of both options.
struct SecondsCase {
  const char* option;
  std::string value;
  double seconds;  // 0: refused
};

TEST(CheckOptionsTest, SecondsAndTheirRefusals) {
  // Seconds are not turned into frames, so nothing is rounded to a fiftieth: 0.0000001 is
  // accepted, and 3600.0000001 is already above the limit.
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
    if (c.seconds == 0) {
      EXPECT_EQ(parsed.error, Refusal(c.option, c.value));
      continue;
    }
    ASSERT_EQ(parsed.error, "");
    const CheckOptions& options = *parsed.options;
    // Compared exactly, without a tolerance: the parser has to make the same double of the text as
    // the compiler makes of the literal in the row, even for the 19 decimals of
    // 0.1234567890123456789.
    EXPECT_EQ(std::string(c.option) == "--seconds" ? options.seconds : options.timeLimit,
              c.seconds);
  }
}

// The words of the command line: what ends the options, which options take a value and how, and
// the exact message of each refusal, the order of the words deciding which comes first.
TEST(CheckOptionsTest, WordsAndTheirRefusals) {
  using Words = std::vector<std::string>;
  // A wrong word is refused before the options are held against each other, so --frames 0 fails
  // for its value although --compare allows --frames. -j takes its value in the same word, --jobs
  // does not: -j4 is read, --jobs4 is unknown, and -jobs is -j with the value "obs". Messages name
  // the option as it was typed, which is why --list-findings complains of -j4 in one row and of
  // --jobs in the next.
  const struct {
    Words words;
    std::string error;  // empty: read
  } cases[] = {
      {{"a.ay", "-", ""}, ""},
      {{"--", "--json", "-q"}, ""},
      {{"-j4", "a.ay"}, ""},
      {{"--jobs", "1024", "a.ay"}, ""},
      {{"--wav", "--help", "a.ay"}, ""},  // a value is the next word, whatever it is
      {{"--seconds", "x", "--help"},
       "--seconds needs a number of seconds above 0 and up to 3600, not 'x'"},
      {{}, "no file given"},
      {{"--json"}, "no file given"},
      {{"--bogus", "a.ay"}, "unknown option --bogus"},
      {{"--help", "--bogus"}, "unknown option --bogus"},  // every word is read, --help too
      {{"--jobs4", "a.ay"}, "unknown option --jobs4"},
      {{"-qx", "a.ay"}, "unknown option -qx"},
      {{"-hx"}, "unknown option -hx"},
      {{"-j"}, "-j needs a value"},
      {{"a.ay", "--wav"}, "--wav needs a value"},
      {{"--length", "--frame-tstates"}, "--frame-tstates needs a value"},
      {{"-jobs", "a.ay"}, "-j needs a number of processes from 1 to 1024, not 'obs'"},
      {{"--jobs", "1025", "a.ay"}, "--jobs needs a number of processes from 1 to 1024, not '1025'"},
      {{"-j0", "a.ay"}, "-j needs a number of processes from 1 to 1024, not '0'"},
      {{"--loops", "0", "a.ay"}, "--loops needs a number of loop periods from 1 to 1000, not '0'"},
      {{"--length", "--frame-tstates", "999", "a.ay"},
       "--frame-tstates needs a number of T-states from 1000 to 1000000, not '999'"},
      {{"--frames", "0", "--compare", "a", "b"},
       "--frames needs a number of frames from 1 to 1000000, not '0'"},
      {{"--wav", "", "a.ay"}, "--wav needs the name of the WAV file to write"},
      {{"--wav", "o.wav", "--track", "256", "a.ay"},
       "--track needs a song number from 0 to 255, not '256'"},
      {{"--list-findings", "-j4"}, "--list-findings goes with --json only, not -j4"},
      {{"--json", "--list-findings", "--jobs", "4"},
       "--list-findings goes with --json only, not --jobs"},
      {{"--list-findings", "a.ay"}, "--list-findings takes no file"},
      {{"--track", "1", "a.ay"}, "--track goes with --wav"},
      {{"--frames", "10", "a.ay"}, "--frames goes with --compare or --duplicates"},
      {{"--duplicates", "--length", "a.ay"},
       "--duplicates makes no other report: no --compare, --wav, -q or --length"},
      {{"--duplicates"}, "no file given"},
      {{"--compare", "a.ay"}, "--compare compares two songs, FILE[:SONG] each"},
      {{"--compare", "-q", "a", "b"}, "--compare makes no other report: no --wav or -q"},
      {{"--fade", "1", "--window", "1:00", "a.ay"}, "--fade goes with --length"},
      {{"--wav", "o.wav", "a.ay", "b.ay"}, "--wav renders one file, given once"},
      {{"--wav", "o.wav", "--json", "a.ay"}, "--wav prints no report: no --json, -q or --length"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.words));
    const ParsedOptions parsed = ParseCheckOptions(c.words);
    EXPECT_EQ(parsed.error, c.error);
    // Options and error exclude each other: a line that is read has options and an empty error, a
    // refused one the reverse. The tests that dereference the options after checking the error
    // rely on this.
    EXPECT_EQ(parsed.options.has_value(), c.error.empty());
  }
}

struct ModeCase {
  std::vector<std::string> words;
  CheckOptions::Mode mode;
};

TEST(CheckOptionsTest, WhatARunIsAskedToDo) {
  using Mode = CheckOptions::Mode;
  // The help, version and list rows name no file and are still read. With --version and then -h
  // the mode is help.
  const std::vector<ModeCase> cases = {
      {{"a.ay"}, Mode::kCheck},
      {{"--version", "-h"}, Mode::kHelp},
      {{"--version", "--no-play"}, Mode::kVersion},
      {{"--list-findings", "--json"}, Mode::kListFindings},
      {{"--wav", "o.wav", "a.ay"}, Mode::kWav},
      {{"--compare", "a.ay:1", "b.ay"}, Mode::kCompare},
      {{"--duplicates", "d"}, Mode::kDuplicates},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.words));
    const ParsedOptions parsed = ParseCheckOptions(c.words);
    // Stops the test before the arrow below, which needs a filled optional.
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.options->mode, c.mode);
  }
  // Sets many fields in one line. The "--" ends the options, so -x.ay after it is a path although
  // it begins with a dash, and "--" itself is not among the paths.
  const ParsedOptions read = ParseCheckOptions(
      {"-q", "--json", "--no-play", "-j3", "--length", "--loops", "4", "--", "-x.ay", "b"});
  ASSERT_TRUE(read.options);
  // --no-play clears its flag where the other words set theirs, hence the negation. One
  // expectation covers four flags, so a failure does not say which was wrong.
  EXPECT_TRUE(read.options->quiet && read.options->json && !read.options->play &&
              read.options->length);
  EXPECT_EQ(read.options->jobs, 3);
  EXPECT_EQ(read.options->loops, 4u);
  EXPECT_EQ(read.options->paths, (std::vector<std::string>{"-x.ay", "b"}));
}

}  // namespace
}  // namespace kestrune::check
