/*
 * Holds the command line of kestrune-fix to tables of words and results. Each row goes through
 * ParseFixOptions, which gives back either filled options or an error text; accepted rows are
 * compared field by field, defaults included, and refused rows by their exact message. Together
 * the tables fix the order of the parser's work: the words come first, the first wrong one ending
 * the reading, and the checks of the whole line come after them. The help text is searched
 * separately for a list of option names.
 */
#include "kestrune-fix/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrune::fix {
namespace {

using Mode = FixOptions::Mode;

// Command lines and what they read as: each option's value, the words that are inputs, and the
// exact refusal of a wrong one.
TEST(FixOptionsTest, CommandLines) {
  // Rows are filled by position, so the fields must keep this order; two swapped bools would still
  // compile. The first row, with just a file, shows the defaults. An option given twice keeps its
  // last value: -o a -o b gives "b", and -j 2 -j 3 gives 3. The later of --help and --version
  // likewise sets the mode, but the words after it are still read: the row with -h, -o x and
  // --in-place has both the output and the flag set, a pair that is refused when files are to be
  // mended.
  const struct {
    std::vector<std::string> arguments;
    Mode mode;
    std::vector<std::string> inputs;
    // Stays empty when no -o is given. An empty name after -o is refused, so the two cases cannot
    // be confused.
    const char* output;
    // The backup flag is the one of these that starts out true; --no-backup clears it, the other
    // options set theirs.
    bool inPlace, backup, dryRun, json, quiet;
    // A 0 means that no -j was given. It cannot come from the command line, because -j 0 is
    // refused.
    int jobs;
    LengthChoice lengths;
    TextChoice texts;
  } cases[] = {
      {{"a.ay"},
       Mode::kFix,
       {"a.ay"},
       "",
       false,
       true,
       false,
       false,
       false,
       0,
       LengthChoice::kZero,
       TextChoice::kKeep},
      {{"a.ay", "dir", "-o", "out", "-n", "--json", "-q", "-j", "4", "--lengths", "all", "--texts",
        "ascii"},
       Mode::kFix,
       {"a.ay", "dir"},
       "out",
       false,
       true,
       true,
       true,
       true,
       4,
       LengthChoice::kAll,
       TextChoice::kAscii},
      {{"--output", "o.ay", "--dry-run", "--quiet", "--jobs", "1024", "--lengths", "none", "b"},
       Mode::kFix,
       {"b"},
       "o.ay",
       false,
       true,
       true,
       false,
       true,
       1024,
       LengthChoice::kNone,
       TextChoice::kKeep},
      {{"--in-place", "--no-backup", "--texts", "keep", "--lengths", "zero", "a.ay"},
       Mode::kFix,
       {"a.ay"},
       "",
       true,
       false,
       false,
       false,
       false,
       0,
       LengthChoice::kZero,
       TextChoice::kKeep},
      // "-" and the empty word are inputs; after "--" every word is, and "--" itself is none.
      {{"-", "", "--", "-q", "--", "-o"},
       Mode::kFix,
       {"-", "", "-q", "--", "-o"},
       "",
       false,
       true,
       false,
       false,
       false,
       0,
       LengthChoice::kZero,
       TextChoice::kKeep},
      // A value is the next word, whatever it is.
      {{"-o", "--json", "a.ay"},
       Mode::kFix,
       {"a.ay"},
       "--json",
       false,
       true,
       false,
       false,
       false,
       0,
       LengthChoice::kZero,
       TextChoice::kKeep},
      {{"-o", "a", "-o", "b", "x"},
       Mode::kFix,
       {"x"},
       "b",
       false,
       true,
       false,
       false,
       false,
       0,
       LengthChoice::kZero,
       TextChoice::kKeep},
      {{"-j", "2", "-j", "3", "x"},
       Mode::kFix,
       {"x"},
       "",
       false,
       true,
       false,
       false,
       false,
       3,
       LengthChoice::kZero,
       TextChoice::kKeep},
      // --help and --version need no input, and the run's own checks are not made.
      {{"--help"},
       Mode::kHelp,
       {},
       "",
       false,
       true,
       false,
       false,
       false,
       0,
       LengthChoice::kZero,
       TextChoice::kKeep},
      {{"-h", "--no-backup"},
       Mode::kHelp,
       {},
       "",
       false,
       false,
       false,
       false,
       false,
       0,
       LengthChoice::kZero,
       TextChoice::kKeep},
      {{"--version", "a.ay"},
       Mode::kVersion,
       {"a.ay"},
       "",
       false,
       true,
       false,
       false,
       false,
       0,
       LengthChoice::kZero,
       TextChoice::kKeep},
      {{"--help", "--version"},
       Mode::kVersion,
       {},
       "",
       false,
       true,
       false,
       false,
       false,
       0,
       LengthChoice::kZero,
       TextChoice::kKeep},
      {{"--version", "-h", "-o", "x", "--in-place"},
       Mode::kHelp,
       {},
       "x",
       true,
       true,
       false,
       false,
       false,
       0,
       LengthChoice::kZero,
       TextChoice::kKeep},
      {{"--", "--"},
       Mode::kFix,
       {"--"},
       "",
       false,
       true,
       false,
       false,
       false,
       0,
       LengthChoice::kZero,
       TextChoice::kKeep},
  };
  for (const auto& c : cases) {
    // The trace prints the words of the row, since every row fails at the same source lines.
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const ParsedFixOptions parsed = ParseFixOptions(c.arguments);
    // A refusal leaves the optional empty, so the test must stop before the dereference below; the
    // parser's message then tells why the line was refused.
    ASSERT_TRUE(parsed.options.has_value()) << parsed.error;
    const FixOptions& options = *parsed.options;
    EXPECT_EQ(options.mode, c.mode);
    // Compares the order as well as the words. In the row with "--" twice, the first ends the
    // options and is dropped, while the second is kept as an input.
    EXPECT_EQ(options.inputs, c.inputs);
    EXPECT_EQ(options.output, c.output);
    EXPECT_EQ(options.inPlace, c.inPlace);
    EXPECT_EQ(options.backup, c.backup);
    EXPECT_EQ(options.dryRun, c.dryRun);
    EXPECT_EQ(options.json, c.json);
    EXPECT_EQ(options.quiet, c.quiet);
    EXPECT_EQ(options.jobs, c.jobs);
    // The choices of --lengths and --texts sit one level down, in the mend member, apart from the
    // options of the run itself.
    EXPECT_EQ(options.mend.lengths, c.lengths);
    EXPECT_EQ(options.mend.texts, c.texts);
  }
}
// The refusals of wrong command lines, word for word.
TEST(FixOptionsTest, Refusals) {
  // A value must be a word of its own here, so -j4, -oout and --json=1 are unknown options. A
  // missing value is reported under the name as typed, such as --jobs, but a wrong one under the
  // short name: --jobs 1025 is answered with "-j takes a number". The lone --no-backup shows that
  // the missing input is reported before the missing --in-place. Choices are matched with their
  // case, so ALL is refused where all is read.
  const struct {
    std::vector<std::string> arguments;
    const char* error;
  } cases[] = {
      {{}, "no .ay file or folder named"},
      {{"-q"}, "no .ay file or folder named"},
      {{"--"}, "no .ay file or folder named"},
      {{"--no-backup"}, "no .ay file or folder named"},
      {{"--frobnicate", "a.ay"}, "unknown option --frobnicate"},
      {{"a.ay", "-x"}, "unknown option -x"},
      {{"a.ay", "-j4"}, "unknown option -j4"},
      {{"a.ay", "-oout"}, "unknown option -oout"},
      {{"a.ay", "--json=1"}, "unknown option --json=1"},
      {{"a.ay", "---"}, "unknown option ---"},
      {{"a.ay", "--help", "--bad"}, "unknown option --bad"},
      {{"a.ay", "-o"}, "-o needs a value"},
      {{"a.ay", "--output"}, "--output needs a value"},
      {{"a.ay", "-o", ""}, "-o needs a file or folder name"},
      {{"a.ay", "--output", ""}, "-o needs a file or folder name"},
      {{"a.ay", "-j"}, "-j needs a value"},
      {{"a.ay", "--jobs"}, "--jobs needs a value"},
      {{"a.ay", "-j", "0"}, "-j takes a number from 1 to 1024, not '0'"},
      {{"a.ay", "--jobs", "1025"}, "-j takes a number from 1 to 1024, not '1025'"},
      {{"a.ay", "-j", "+3"}, "-j takes a number from 1 to 1024, not '+3'"},
      {{"a.ay", "-j", "3x"}, "-j takes a number from 1 to 1024, not '3x'"},
      {{"a.ay", "-j", ""}, "-j takes a number from 1 to 1024, not ''"},
      {{"a.ay", "-j", "-1"}, "-j takes a number from 1 to 1024, not '-1'"},
      {{"a.ay", "--lengths"}, "--lengths needs a value"},
      {{"a.ay", "--lengths", "some"}, "--lengths takes zero, all or none, not 'some'"},
      {{"a.ay", "--lengths", "ALL"}, "--lengths takes zero, all or none, not 'ALL'"},
      {{"a.ay", "--texts"}, "--texts needs a value"},
      {{"a.ay", "--texts", ""}, "--texts takes keep or ascii, not ''"},
      {{"-o", "x.ay", "--in-place", "a.ay"}, "-o and --in-place exclude each other"},
      {{"--no-backup", "a.ay"}, "--no-backup goes only with --in-place"},
      {{"--no-backup", "-o", "x", "--in-place", "a.ay"}, "-o and --in-place exclude each other"},
      // The first wrong word is the one refused, before the checks of the whole line.
      {{"-j", "0", "--bad"}, "-j takes a number from 1 to 1024, not '0'"},
      {{"--bad", "-j", "0"}, "unknown option --bad"},
      {{"--help", "-o"}, "-o needs a value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const ParsedFixOptions parsed = ParseFixOptions(c.arguments);
    // Nothing is dereferenced in this loop, so EXPECT is enough, and the message is still compared
    // when this check fails.
    EXPECT_FALSE(parsed.options.has_value());
    EXPECT_EQ(parsed.error, c.error);
  }
}

// The help names every option the parser takes.
TEST(FixOptionsTest, HelpNamesEveryOption) {
  const std::string help = FixHelpText();
  // Calling back() on an empty string is undefined, so an empty help must end the test here.
  ASSERT_FALSE(help.empty());
  EXPECT_EQ(help.back(), '\n');
  // The list is kept by hand and not drawn from the parser, so a new option has to be added here
  // as well. The texts include the placeholder and the pairing of short and long names, so a
  // change of that wording in the help fails too.
  for (const char* option :
       {"-o OUT", "--in-place", "--no-backup", "-n, --dry-run", "--lengths WHICH", "--texts HOW",
        "--json", "-q, --quiet", "-j N", "-h, --help", "--version"}) {
    // Streams the option into the failure, because the loop sets no trace.
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace kestrune::fix
