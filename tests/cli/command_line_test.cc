// Splitting of a command line handed over whole, as Windows does: separators, quoted stretches,
// the two quotes skipped where an argument begins, and the empty argument that ends the list.
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrune {
namespace {

using Items = std::vector<std::string>;

TEST(SplitCommandLineTest, Table) {
  const struct {
    std::string line;
    Items items;
  } cases[] = {
      {"", {}},
      {"   \t ", {}},
      {"kestrune", {"kestrune"}},
      {"kestrune tune.ini", {"kestrune", "tune.ini"}},
      {"  kestrune \t tune.ini  ", {"kestrune", "tune.ini"}},
      // Every byte from 1 to 32 separates; bytes from 128 up are ordinary.
      {"a\x01"
       "b\x1F"
       "c\x20"
       "d\r\ne",
       {"a", "b", "c", "d", "e"}},
      {"a\x7F\x80\xFF"
       "b",
       {"a\x7F\x80\xFF"
        "b"}},
      // Quoted stretches keep separators and lose their quotes, and may sit inside an argument.
      {"k \"my songs\\tune.ini\"", {"k", "my songs\\tune.ini"}},
      {"k my\" songs\"\\tune.ini", {"k", "my songs\\tune.ini"}},
      {"k \"a\"\"b\"c", {"k", "abc"}},
      {"k \"a\tb\x01"
       "c\"",
       {"k",
        "a\tb\x01"
        "c"}},
      {"k \"unclosed stretch  ", {"k", "unclosed stretch  "}},
      // No escapes: a backslash is an ordinary byte, before a quote too.
      {"k C:\\tmp\\ \"x\\\" y\"", {"k", "C:\\tmp\\", "x\\", "y"}},
      // Two quotes where an argument begins are skipped, as often as they come.
      {"k \"\"tune.ini", {"k", "tune.ini"}},
      {"k \"\"\"\"tune.ini", {"k", "tune.ini"}},
      {"k \"\" tune.ini", {"k", "tune.ini"}},
      {"k tune.ini \"\"", {"k", "tune.ini"}},
      {"k \"\" \"\" a b", {"k", "a", "b"}},
      // Inside an argument two quotes are an empty stretch.
      {"k a\"\"b", {"k", "ab"}},
      // Three quotes: the first two are skipped, the third opens a stretch. A lone quote at the
      // end makes an empty argument, which ends the list.
      {"k \"\"\" a b", {"k", " a b"}},
      {"k a \"", {"k", "a"}},
      {"k a \" b", {"k", "a", " b"}},
      // A NUL byte ends the command line.
      {std::string("k a\0b c", 7), {"k", "a"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.line));
    EXPECT_EQ(SplitCommandLine(std::string_view(c.line)), c.items);
  }
}

// The wide form follows the same rules; characters beyond 255 are ordinary.
TEST(SplitCommandLineTest, WideCharacters) {
  const struct {
    std::wstring line;
    std::vector<std::wstring> items;
  } cases[] = {
      {L"kestrune.exe \"C:\\My Songs\\t\u00FCne.ini\"",
       {L"kestrune.exe", L"C:\\My Songs\\t\u00FCne.ini"}},
      {L"k \"\"\u0100\u2028x", {L"k", L"\u0100\u2028x"}},
      {L"k\u3000a", {L"k\u3000a"}},
      {L"k \"\"\" x", {L"k", L" x"}},
      {L"k \u0120a", {L"k", L"\u0120a"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SplitCommandLine(std::wstring_view(c.line)), c.items);
  }
}

}  // namespace
}  // namespace kestrune
