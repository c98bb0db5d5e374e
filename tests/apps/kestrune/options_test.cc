/*
 * Checks how the argument list, without the program's name, becomes an action and a script name,
 * and how the fixed texts are laid out. Parsing is compared row by row with a table; the help text
 * is walked line by line for its ends and width.
 */
#include "kestrune/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrune {
namespace {

using Action = KestruneArguments::Action;

TEST(KestruneOptionsTest, OneArgument) {
  const struct {
    std::vector<std::string> arguments;
    Action action;
    const char* script;
  } cases[] = {
      {{"tune.ini"}, Action::kBuild, "tune.ini"},
      {{"--help"}, Action::kHelp, ""},
      {{"-h"}, Action::kHelp, ""},
      {{"--version"}, Action::kVersion, ""},
      // Any other single word names the script, a dash first or not.
      {{"-x"}, Action::kBuild, "-x"},
      {{"--"}, Action::kBuild, "--"},
      {{"--HELP"}, Action::kBuild, "--HELP"},
      {{}, Action::kUsageError, ""},
      {{"--help", "tune.ini"}, Action::kUsageError, ""},
      {{"a.ini", "b.ini"}, Action::kUsageError, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const KestruneArguments parsed = ParseKestruneArguments(c.arguments);
    EXPECT_EQ(parsed.action, c.action);
    EXPECT_EQ(parsed.script, c.script);
  }
}

TEST(KestruneOptionsTest, TextsEndTheirLinesWithCrLf) {
  EXPECT_EQ(UsageText(), "    Usage:\r\n  Kestrune [inifilename]\r\n");
  EXPECT_EQ(VersionText(), std::string("Kestrune ") + KESTRUNE_VERSION + "\r\n");
  const std::string help = HelpText();
  ASSERT_GE(help.size(), 2u);
  EXPECT_EQ(help.substr(help.size() - 2), "\r\n");
  int lines = 0;
  // Each pass takes one line: for "ab\r\n" at 0, end is 3, the width is 3 - 1 - 0 = 2 and the next
  // line begins at 4. The two assertions stop the test before end - 1 could fall outside the line.
  for (std::size_t begin = 0; begin < help.size(); ++lines) {
    const std::size_t end = help.find('\n', begin);
    ASSERT_NE(end, std::string::npos);
    ASSERT_GT(end, begin);
    EXPECT_EQ(help[end - 1], '\r') << "line " << lines;
    EXPECT_LE(end - 1 - begin, 79u) << help.substr(begin, end - 1 - begin);
    begin = end + 1;
  }
  EXPECT_GT(lines, 30);
}

}  // namespace
}  // namespace kestrune
