/*
 * Checks how kestrune-unpack reads its arguments and how its help is laid out.
 * ParseUnpackArguments gives back an action, an error text and the options, and the options are
 * compared only where the action is to unpack.
 */
#include "kestrune-unpack/options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace kestrune {
namespace {

using Action = UnpackArguments::Action;

TEST(UnpackOptionsTest, Arguments) {
  // The parser is strict: a second -o is refused instead of replacing the first, and --help beside
  // a file is an unknown option. The input must also leave a usable name once its extension is
  // off, which ".ay" and "dir/..AY" do not.
  const struct {
    std::vector<std::string> arguments;
    Action action;
    const char* input;
    const char* folder;
    bool force, lossy, verify;
    const char* error;
  } cases[] = {
      {{"tune.ay"}, Action::kUnpack, "tune.ay", "", false, false, false, ""},
      {{"--verify", "-o", "out", "x.ay", "--lossy", "--force"},
       Action::kUnpack,
       "x.ay",
       "out",
       true,
       true,
       true,
       ""},
      {{"--", "-odd.ay"}, Action::kUnpack, "-odd.ay", "", false, false, false, ""},
      {{"-"}, Action::kUnpack, "-", "", false, false, false, ""},
      {{"--help"}, Action::kHelp, "", "", false, false, false, ""},
      {{"-h"}, Action::kHelp, "", "", false, false, false, ""},
      {{"--version"}, Action::kVersion, "", "", false, false, false, ""},
      {{}, Action::kUsageError, "", "", false, false, false, "no FILE given"},
      {{"--help", "x.ay"},
       Action::kUsageError,
       "",
       "",
       false,
       false,
       false,
       "unknown option --help"},
      {{"a.ay", "b.ay"}, Action::kUsageError, "", "", false, false, false, "more than one FILE"},
      {{"a.ay", "-o"}, Action::kUsageError, "", "", false, false, false, "-o needs a folder"},
      {{"a.ay", "-o", ""},
       Action::kUsageError,
       "",
       "",
       false,
       false,
       false,
       "-o needs a folder, not an empty name"},
      {{"a.ay", "-o", "x", "-o", "y"},
       Action::kUsageError,
       "",
       "",
       false,
       false,
       false,
       "-o given twice"},
      {{"a.ay", "--Lossy"},
       Action::kUsageError,
       "",
       "",
       false,
       false,
       false,
       "unknown option --Lossy"},
      {{".ay"},
       Action::kUsageError,
       "",
       "",
       false,
       false,
       false,
       "the name of .ay gives no NAME for the script"},
      {{"dir/..AY"},
       Action::kUsageError,
       "",
       "",
       false,
       false,
       false,
       "the name of dir/..AY gives no NAME for the script"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const UnpackArguments parsed = ParseUnpackArguments(c.arguments);
    EXPECT_EQ(parsed.action, c.action);
    EXPECT_EQ(parsed.error, c.error);
    // In the rows for help, version and refusals the option columns are mere fillers, so they are
    // not compared.
    if (c.action != Action::kUnpack) continue;
    EXPECT_EQ(parsed.options.input, c.input);
    EXPECT_EQ(parsed.options.folder, c.folder);
    EXPECT_EQ(parsed.options.force, c.force);
    EXPECT_EQ(parsed.options.lossy, c.lossy);
    EXPECT_EQ(parsed.options.verify, c.verify);
  }
}

TEST(UnpackOptionsTest, HelpLinesFitTheTerminal) {
  std::istringstream help(UnpackHelpText());
  int lines = 0;
  // getline drops the newline, so the limit counts the visible characters alone.
  for (std::string line; std::getline(help, line); ++lines) {
    EXPECT_LE(line.size(), 79u) << line;
  }
  // Keeps an empty or cut-off help from passing, since the loop above would then find little or
  // nothing to check.
  EXPECT_GT(lines, 20);
  // Searching backwards from position 0 can match only at the very start, so this says that the
  // help begins with the usage text.
  EXPECT_EQ(UnpackHelpText().rfind(UnpackUsageText(), 0), 0u);
}

}  // namespace
}  // namespace kestrune
