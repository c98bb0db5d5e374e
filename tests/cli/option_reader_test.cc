#include "cli/option_reader.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace kestrune {
namespace {

enum Id { kQuiet, kOut, kJobs };

constexpr std::array<OptionSpec, 4> kTable = {{
    {"-q", kQuiet},
    {"--out", kOut, true},
    {"-j", kJobs, true, true},
    {"--jobs", kJobs, true},
}};

// Every word read, as "option ID=VALUE" ("option ID+VALUE" for a value joined to its name),
// "operand WORD", "unknown WORD" or "missing ID".
std::vector<std::string> Read(const std::vector<std::string>& words) {
  std::vector<std::string> seen;
  OptionReader reader(words, kTable);
  for (CommandWord word; reader.Next(word);) {
    switch (word.kind) {
      case CommandWord::Kind::kOption:
        seen.push_back("option " + std::to_string(word.id) + (word.joined ? "+" : "=") +
                       word.value);
        break;
      case CommandWord::Kind::kOperand:
        seen.push_back("operand " + word.word);
        break;
      case CommandWord::Kind::kUnknownOption:
        seen.push_back("unknown " + word.word);
        break;
      case CommandWord::Kind::kMissingValue:
        seen.push_back("missing " + std::to_string(word.id));
        break;
    }
  }
  return seen;
}

TEST(OptionReaderTest, WordsAgainstTheTable) {
  using Words = std::vector<std::string>;
  const struct {
    Words words;
    Words seen;
  } cases[] = {
      {{}, {}},
      {{"a", "-q", "b"}, {"operand a", "option 0=", "operand b"}},
      // The value is the next word, whatever it is, "--" and options included.
      {{"--out", "-q"}, {"option 1=-q"}},
      {{"--out", "--"}, {"option 1=--"}},
      {{"-q", "--out"}, {"option 0=", "missing 1"}},
      // A short option with a joined value; a long one takes none that way.
      {{"-j4", "--jobs", "2", "-j", "3"}, {"option 2+4", "option 2=2", "option 2=3"}},
      {{"-qx", "--jobs4", "--Out"}, {"unknown -qx", "unknown --jobs4", "unknown --Out"}},
      // "-", the empty word and everything after "--" are operands; "--" itself is no word.
      {{"-", "", "--", "-q", "--", "x"},
       {"operand -", "operand ", "operand -q", "operand --", "operand x"}},
      {{"--"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.words));
    EXPECT_EQ(Read(c.words), c.seen);
  }
}

TEST(OptionReaderTest, FindsOnlyTheWholeName) {
  ASSERT_NE(FindOption(kTable, "--jobs"), nullptr);
  EXPECT_EQ(FindOption(kTable, "--jobs")->id, kJobs);
  EXPECT_EQ(FindOption(kTable, "--job"), nullptr);
  EXPECT_EQ(FindOption(kTable, "-Q"), nullptr);
}

}  // namespace
}  // namespace kestrune
