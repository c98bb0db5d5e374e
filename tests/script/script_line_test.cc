/*
 * Feeds single script lines to ParseScriptLine and compares the outcome and the module they leave
 * behind. What a line does depends on the lines before it: song keywords write to the latest song,
 * and "codeaddress" to that song's latest block. Table rows therefore get a module of their own,
 * either just reset, with no song open, or with one song and one block in place so that any
 * keyword can be accepted. The tests of sequences pass several lines to the same module and then
 * look at its songs, blocks and text pool.
 */
#include "script/script_line.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/line_fixture.h"
#include "support/outcome.h"

namespace kestrune {
namespace {

using testing::kAccepted;
using testing::ModuleWithOneBlock;
using testing::Outcome;
using enum LineErrorCode;

// The module keeps an index where a name or author is expected, and the text itself in its pool.
// The copy keeps its full length, so a NUL inside a name takes part in the comparison.
std::string PoolText(const ModuleDescription& module, std::int32_t index) {
  return std::string(module.strings.at(index));
}

// Whole lines: structure, keywords, letter case, and what a value keeps.
TEST(ScriptLineTest, LineStructureTable) {
  struct Case {
    std::string line;
    Outcome outcome;
    std::string name;  // the current song's name afterwards, when the line is accepted
  };
  // The first "=" divides key from value, so "name == x" keeps "= x". Blanks are cut from both
  // ends of each part but stay inside: " \t name \t=\t  Two  Words \r" gives the key "name" and
  // the value "Two  Words". A line with an empty key or value, or with no "=" and other than
  // "newsong", has a bad structure, whereas "newsong = 1" is well formed and fails on its key.
  // Rows with a NUL give their length, since a string built from the bare literal would end at the
  // NUL.
  const std::vector<Case> cases = {
      {"name=", kBadLineStructure, ""},
      {"=x", kBadLineStructure, ""},
      {"name", kBadLineStructure, ""},
      {"; comment", kBadLineStructure, ""},
      {"; note = x", kUnknownKeyword, ""},
      {"[Song]", kBadLineStructure, ""},
      {"newsong=", kBadLineStructure, ""},
      {"newsong = 1", kUnknownKeyword, ""},
      {"new song", kBadLineStructure, ""},
      {"NAME = Foo", kAccepted, "Foo"},
      {"name = a=b", kAccepted, "a=b"},
      {"song length = 3:00", kUnknownKeyword, ""},
      {" \t name \t=\t  Two  Words \r", kAccepted, "Two  Words"},
      {"name = \"quoted\"", kAccepted, "\"quoted\""},
      {"NaMe=x", kAccepted, "x"},
      {"name = a\nb", kAccepted, "a\nb"},   // a LF inside stays in the value
      {"na\nme = x", kUnknownKeyword, ""},  // and makes a key unknown
      {std::string("name = a\0b", 10), kAccepted, std::string("a\0b", 3)},
      {std::string("name = x\0", 9), kAccepted, "x"},                // NUL is a blank at the ends
      {"name = \xC3\xA9t\xC3\xA9", kAccepted, "\xC3\xA9t\xC3\xA9"},  // bytes pass unchanged
      {"\xEF\xBB\xBFname = x", kUnknownKeyword, ""},  // a byte-order mark is part of the key
      {"\xEF\xBB\xBFnewsong", kBadLineStructure, ""},
      {"name = x =", kAccepted, "x ="},
      {"name == x", kAccepted, "= x"},
      {"name =\x7F", kAccepted, "\x7F"},  // DEL is no blank
      {"authors = x", kUnknownKeyword, ""},
      {"playerversionx = 1", kUnknownKeyword, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ModuleDescription module = ModuleWithOneBlock();
    EXPECT_EQ(Outcome::Of(ParseScriptLine(module, c.line)), c.outcome);
    if (c.outcome.accepted()) {
      EXPECT_EQ(PoolText(module, module.CurrentSong().nameIndex), c.name);
    }
  }
}

// Each keyword in either letter case, and keys one byte away from it, which are unknown: another
// letter at any place, the byte with its high bit set (no letter case beyond ASCII), one byte
// more or less.
TEST(ScriptLineTest, KeywordsAndKeysNextToThem) {
  // The keywords that take a value. "newsong" is absent because it stands alone on its line and is
  // tested separately.
  const std::vector<std::string> keywords = {
      "author",      "misc",          "ripper",      "name",       "firstsong", "stack",
      "hireg",       "loreg",         "codeaddress", "codename",   "interrupt", "init",
      "fileversion", "playerversion", "songlength",  "fadelength",
  };
  // The value 1 suits all of them, as a text and as a number; 0 would be refused by "codeaddress"
  // and "songlength". The block already in the module is what lets "codeaddress" through.
  const auto outcome = [](const std::string& key) {
    ModuleDescription module = ModuleWithOneBlock();
    return Outcome::Of(ParseScriptLine(module, key + " = 1"));
  };
  for (const std::string& keyword : keywords) {
    SCOPED_TRACE(keyword);
    std::string upper = keyword;
    // Holds for the letters a to z only, which is all that the keywords above contain.
    for (char& c : upper) c = static_cast<char>(c - 'a' + 'A');
    EXPECT_EQ(outcome(keyword), kAccepted);
    EXPECT_EQ(outcome(upper), kAccepted);
    for (std::size_t i = 0; i < keyword.size(); ++i) {
      SCOPED_TRACE(i);
      for (const std::string& spelling : {keyword, upper}) {
        std::string other_letter = spelling;
        // Flipping the lowest bit gives the neighbouring code: 'n' becomes 'o', and 'a' becomes a
        // backquote, which is no letter at all.
        other_letter[i] = static_cast<char>(other_letter[i] ^ 0x01);
        EXPECT_EQ(outcome(other_letter), kUnknownKeyword);
        // 'n' is 0x6E and becomes 0xEE. A comparison that dropped the high bit while ignoring
        // letter case would wrongly accept it.
        std::string high_bit = spelling;
        high_bit[i] = static_cast<char>(high_bit[i] ^ 0x80);
        EXPECT_EQ(outcome(high_bit), kUnknownKeyword);
      }
    }
    // A key that merely begins with a keyword, or that a keyword begins with, must not match:
    // neither "names" nor "nam" is "name".
    EXPECT_EQ(outcome(keyword + "s"), kUnknownKeyword);
    EXPECT_EQ(outcome(keyword.substr(0, keyword.size() - 1)), kUnknownKeyword);
  }
}

TEST(ScriptLineTest, BlankLinesAreIgnored) {
  // Control bytes count as blanks here, NUL and LF among them. The NUL row needs its length, or it
  // would be the empty string again.
  for (const std::string& line : {std::string(""), std::string(" \t\r\x01\x1F "),
                                  std::string("\0\0", 2), std::string("\n\n")}) {
    ModuleDescription module = ModuleWithOneBlock();
    EXPECT_TRUE(ParseScriptLine(module, line).ok());
    EXPECT_EQ(module.SongCount, 1);
  }
}

TEST(ScriptLineTest, NewSongInAnyLetterCaseStartsASong) {
  ModuleDescription module;
  ResetModule(module);
  for (const char* line : {"newsong", "NewSong", " NEWSONG\t", "nEwSoNg"}) {
    ASSERT_TRUE(ParseScriptLine(module, line).ok()) << line;
  }
  EXPECT_EQ(module.SongCount, 4);
}

// Every song keyword needs a "newsong" line first, whatever its value; global keywords do not.
TEST(ScriptLineTest, KeywordScopes) {
  // Some values are bad on purpose: "stack = bad" would give kBadNumber if the value were looked
  // at before the missing song.
  const std::vector<std::pair<std::string, Outcome>> cases = {
      {"author = A", kAccepted},
      {"misc = M", kAccepted},
      {"ripper = R", kAccepted},
      {"firstsong = 1", kAccepted},
      {"fileversion = 2", kAccepted},
      {"playerversion = 3", kAccepted},
      {"name = N", kSongKeywordWithoutSong},
      {"stack = bad", kSongKeywordWithoutSong},
      {"hireg = 999", kSongKeywordWithoutSong},
      {"loreg = 1", kSongKeywordWithoutSong},
      {"codeaddress = 0", kSongKeywordWithoutSong},
      {"codename = a.bin", kSongKeywordWithoutSong},
      {"interrupt = 1", kSongKeywordWithoutSong},
      {"init = 1", kSongKeywordWithoutSong},
      {"songlength = x:y", kSongKeywordWithoutSong},
      {"fadelength = 1", kSongKeywordWithoutSong},
      {"firstsong = x", kBadNumber},  // a global keyword's value is checked at once
  };
  for (const auto& [line, outcome] : cases) {
    SCOPED_TRACE(line);
    ModuleDescription module;
    ResetModule(module);
    EXPECT_EQ(Outcome::Of(ParseScriptLine(module, line)), outcome);
  }
}

// Where each keyword stores its value.
TEST(ScriptLineTest, KeywordTargets) {
  using Getter = std::function<long long(const ModuleDescription&)>;
  struct Case {
    std::string line;
    Getter get;
    long long value;
  };
  // Times are stored in frames, 50 to the second: "3:00" is 180 * 50 = 9000 and "0:2" is 100.
  const std::vector<Case> cases = {
      {"firstsong = 7", [](const auto& m) { return m.firstSong; }, 7},
      {"fileversion = 255", [](const auto& m) { return m.fileVersion; }, 255},
      {"playerversion = 3", [](const auto& m) { return m.playerVersion; }, 3},
      {"stack = #FFFF", [](const auto& m) { return m.songs.back().stack; }, 0xFFFF},
      {"init = 32768", [](const auto& m) { return m.songs.back().init; }, 0x8000},
      {"interrupt = $8003", [](const auto& m) { return m.songs.back().interrupt; }, 0x8003},
      {"hireg = 0x12", [](const auto& m) { return m.songs.back().hiReg; }, 0x12},
      {"loreg = 52", [](const auto& m) { return m.songs.back().loReg; }, 52},
      {"songlength = 3:00", [](const auto& m) { return m.songs.back().songLength; }, 9000},
      {"fadelength = 0", [](const auto& m) { return m.songs.back().fadeLength; }, 0},
      {"fadelength = 0:2", [](const auto& m) { return m.songs.back().fadeLength; }, 100},
      {"codeaddress = #C000", [](const auto& m) { return m.songs.back().blocks.back().address; },
       0xC000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ModuleDescription module = ModuleWithOneBlock();
    ASSERT_TRUE(ParseScriptLine(module, c.line).ok());
    EXPECT_EQ(c.get(module), c.value);
  }
}

TEST(ScriptLineTest, TextsAreInternedAndRipperIsKeptRaw) {
  ModuleDescription module;
  ResetModule(module);
  // "Same" enters the pool at 1 and "Other" at 2. The song's name finds "Same" there and shares
  // index 1, and "Third" gets 3, so AuthorIndex moves from 1 to 3 while the name stays as it was.
  for (const char* line : {"author = Same", "misc = Other", "newsong", "name = Same",
                           "ripper = Same", "author = Third"}) {
    ASSERT_TRUE(ParseScriptLine(module, line).ok()) << line;
  }
  // The pool: "", "Same", "Other", "Third"; the first author text stays after it was replaced.
  ASSERT_EQ(module.strings.size(), 4);
  EXPECT_EQ(PoolText(module, 1), "Same");
  EXPECT_EQ(module.CurrentSong().nameIndex, 1);
  EXPECT_EQ(module.MiscIndex, 2);
  EXPECT_EQ(module.AuthorIndex, 3);
  EXPECT_EQ(module.RipperText, "Same");  // not interned
}

TEST(ScriptLineTest, CodeNameAppendsBlocksAndCodeAddressSetsTheLatest) {
  ModuleDescription module;
  ResetModule(module);
  // In the first song both addresses follow "codename = b.bin", so they go to its second block and
  // 200 replaces 100, while the block of a.bin keeps 0. The second song names a.bin again and gets
  // a block of its own with file index 0, so its address 300 leaves the first song's block alone.
  for (const char* line :
       {"newsong", "codename = a.bin", "codename = b.bin", "codeaddress = 100", "codeaddress = 200",
        "newsong", "codename = a.bin", "codeaddress = 300"}) {
    ASSERT_TRUE(ParseScriptLine(module, line).ok()) << line;
  }
  ASSERT_EQ(module.blockFiles.size(), 2);
  const auto& first = module.songs[0].blocks;
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0].fileIndex, 0);
  EXPECT_EQ(first[0].address, 0);  // never given: the checks report it
  EXPECT_EQ(first[1].fileIndex, 1);
  EXPECT_EQ(first[1].address, 200);  // the last one wins
  const auto& second = module.songs[1].blocks;
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].fileIndex, 0);  // one table entry for a file named twice
  EXPECT_EQ(second[0].address, 300);
}

// The tests of a line come in a fixed order: structure, keyword, song, block, syntax, range, zero.
TEST(ScriptLineTest, OrderOfTheTests) {
  struct Case {
    std::string setup;  // lines before, separated by '|'
    std::string line;
    Outcome outcome;
  };
  // Most rows could fail in more than one way, and the outcome shows which test came first: "not a
  // number" after "newsong" alone reports the missing block and not the bad number. A zero
  // "codeaddress" has an error code of its own, while a zero "songlength" counts as out of range.
  const std::vector<Case> cases = {
      {"newsong", "codeaddress = not a number", kAddressWithoutBlock},
      {"newsong", "codeaddress = 0", kAddressWithoutBlock},
      {"newsong|codename = a", "codeaddress = x", kBadNumber},
      {"newsong|codename = a", "codeaddress = 65536", kOutOfRange},
      {"newsong|codename = a", "codeaddress = -1", kOutOfRange},
      {"newsong|codename = a", "codeaddress = 0", kZeroAddress},
      {"newsong|codename = a", "codeaddress = -0", kZeroAddress},
      {"newsong|codename = a", "codeaddress = #0", kZeroAddress},
      {"newsong|codename = a", "codeaddress = #00000000000000000", kZeroAddress},
      {"newsong", "songlength = 0", kOutOfRange},
      {"newsong", "songlength = 0:0", kOutOfRange},
      {"newsong", "songlength = 0:0.004", kOutOfRange},
      {"newsong", "songlength = -0", kOutOfRange},
      {"newsong", "songlength = x", kBadNumber},
      {"newsong", "songlength = 1:x", kBadTime},
      {"newsong", "fadelength = 0:0.004", kAccepted},
      {"", "unknown = 1", kUnknownKeyword},
      {"", "stack", kBadLineStructure},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setup + " then " + c.line);
    ModuleDescription module;
    ResetModule(module);
    std::string_view setup = c.setup;
    // Runs the setup lines one by one; an empty setup leaves the module without a song.
    while (!setup.empty()) {
      const std::size_t bar = setup.find('|');
      ASSERT_TRUE(ParseScriptLine(module, setup.substr(0, bar)).ok());
      // For "newsong|codename = a" the bar is at 7, so 8 bytes go and "codename = a" is left.
      // Without a bar the whole rest must go: npos + 1 wraps round to 0, which would remove
      // nothing and keep the loop running for ever.
      setup.remove_prefix(bar == std::string_view::npos ? setup.size() : bar + 1);
    }
    EXPECT_EQ(Outcome::Of(ParseScriptLine(module, c.line)), c.outcome);
  }
}

TEST(ScriptLineTest, SongKeywordsAddressTheLatestSong) {
  ModuleDescription module;
  ResetModule(module);
  for (const char* line : {"newsong", "hireg = 1", "newsong", "hireg = 2", "name = B"}) {
    ASSERT_TRUE(ParseScriptLine(module, line).ok()) << line;
  }
  EXPECT_EQ(module.songs[0].hiReg, 1);
  EXPECT_EQ(module.songs[1].hiReg, 2);
  // Still the index of the empty text, as "name = B" came after the second "newsong".
  EXPECT_EQ(module.songs[0].nameIndex, 0);
  EXPECT_EQ(PoolText(module, module.songs[1].nameIndex), "B");
}

}  // namespace
}  // namespace kestrune
