// The hints for a person on standard error: written when it is a terminal, never into a pipe or
// a file unless KESTRUNE_HINTS=1 asks for them, never at all with KESTRUNE_HINTS=0; and the
// report on standard output and the exit status the same either way.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/file_bytes.h"
#include "support/run_program.h"
#include "support/script_text.h"

// POSIX leaves it to the program to declare this null-terminated array of NAME=value strings.
// Inside the namespace the declaration would name a different variable.
extern char** environ;

namespace kestrune {
namespace {

using testing::RunOptions;
using testing::Script;
using testing::StandardError;

// The test's environment without KESTRUNE_HINTS, and with `setting` when it is not empty.
std::vector<std::string> Environment(const std::string& setting) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // Dropping the inherited entry keeps the caller's own setting from deciding a result, and
    // leaves the entry added below as the one in force.
    if (std::string(*entry).rfind("KESTRUNE_HINTS=", 0) != 0) environment.emplace_back(*entry);
  }
  // An empty setting leaves the variable unset, which is not the same as setting it to an empty
  // value.
  if (!setting.empty()) environment.push_back("KESTRUNE_HINTS=" + setting);
  return environment;
}

// A test places its files with Write and then calls Run; both work in folder_, so scripts and
// block files are named relative to it.
class HintsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Hints that print the current folder are compared as whole text, so folder_ has to be the
    // resolved path: reached through a symbolic link, the folder could be spelt differently by the
    // program. canonical throws when the folder does not exist, which fails the test before the
    // program runs.
    folder_ = std::filesystem::canonical(testing::MakeTemporaryFolder("kestrune-hints-"));
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // A name may hold folders: "tunes/tune.ini" makes tunes first, while for "tune.ini" the parent
  // is folder_ itself and nothing is made.
  void Write(const std::string& name, const std::string& bytes) {
    std::filesystem::create_directories((folder_ / name).parent_path());
    testing::WriteFile(folder_ / name, bytes);
  }

  // The default setting leaves KESTRUNE_HINTS unset, so the program decides from the kind of
  // standard error alone.
  testing::ProgramRun Run(const std::string& script, StandardError errors,
                          const std::string& setting = "") {
    RunOptions options;
    options.errors = errors;
    options.environment = Environment(setting);
    return testing::RunProgram(KESTRUNE_BINARY, {script}, folder_, options);
  }

  std::filesystem::path folder_;
};

const std::string kSong = "newsong\r\nsonglength = 1\r\n";

// Each situation a person meets first, with its report and the hint that says how to fix it.
TEST_F(HintsTest, EachSituationOnATerminal) {
  struct Case {
    std::string name;
    std::vector<std::pair<std::string, std::string>> files;
    std::string script;
    std::string report;
    std::string hints;  // "$FOLDER" stands for the run's folder
  };
  // The numbers in the hints follow from the files. Two bytes at #FFFF occupy #FFFF and #10000. In
  // the offset case the distance is 32767 + 7238 = 40005, so the data lies at 54 + 40005 = 40059,
  // which is 40000 bytes of big.bin after position 59. With LF alone the whole text is one author
  // line, so newsong is never seen and there are 0 songs. The literal ending in \x01 is split
  // before FE because a hex escape would take those letters as further digits.
  const std::vector<Case> cases = {
      {"the script is elsewhere, its block files beside it",
       {{"tunes/tune.ini", kSong + "codename = music.bin\r\ncodeaddress = #8000\r\n"},
        {"tunes/music.bin", "\xC9"}},
       "tunes/tune.ini",
       "Error: One of block files not found or can not be open\r\n",
       "kestrune: cannot open the block file \"music.bin\": No such file or directory\n"
       "kestrune: block file \"music.bin\" is named by song 0, block 0\n"
       "kestrune: block files are looked for in the current folder, $FOLDER\n"
       "kestrune: names are not taken relative to the script's folder, tunes/; run kestrune "
       "from there or name the files from here\n"},
      {"a misspelt block file name",
       {{"tune.ini",
         "newsong\r\nname = Theme\r\nsonglength = 1\r\ncodename = muisc.bin\r\n"
         "codeaddress = #8000\r\n"},
        {"music.bin", "\xC9"}},
       "tune.ini",
       "Error: One of block files not found or can not be open\r\n",
       "kestrune: cannot open the block file \"muisc.bin\": No such file or directory\n"
       "kestrune: block file \"muisc.bin\" is named by song 0 (\"Theme\"), block 0\n"
       "kestrune: block files are looked for in the current folder, $FOLDER\n"},
      {"the script in the current folder, named with its folder",
       {{"tune.ini", kSong + "codename = gone.bin\r\ncodeaddress = #8000\r\n"}},
       "./tune.ini",
       "Error: One of block files not found or can not be open\r\n",
       "kestrune: cannot open the block file \"gone.bin\": No such file or directory\n"
       "kestrune: block file \"gone.bin\" is named by song 0, block 0\n"
       "kestrune: block files are looked for in the current folder, $FOLDER\n"},
      {"a block file too large",
       {{"tune.ini", kSong + "codename = big.bin\r\ncodeaddress = 1\r\n"},
        {"big.bin", std::string(65536, '\0')}},
       "tune.ini",
       "Error: One of block file size greater than 65535 bytes\r\n",
       "kestrune: block file \"big.bin\" (named by song 0, block 0) is 65536 bytes; a block holds "
       "at most 65535\n"},
      {"a block beyond the top of memory",
       {{"tune.ini", kSong + "codename = a.bin\r\ncodeaddress = #FFFF\r\n"}, {"a.bin", "\xC9\xC9"}},
       "tune.ini",
       "Error: \"CodeAddress\" plus its code length greater then 65536\r\n",
       "kestrune: song 0, block 0 (\"a.bin\"): 2 bytes at #FFFF end at #10000, beyond #FFFF, the "
       "top of memory\n"},
      {"an offset out of range",
       {{"tune.ini", kSong + "codename = big.bin\r\ncodeaddress = 1\r\ncodename = a.bin\r\n"
                             "codeaddress = #C000\r\n"},
        {"big.bin", std::string(40000, '\0')},
        {"a.bin", "\xC9"}},
       "tune.ini",
       "Error: Relative offset out of range\r\n",
       "kestrune: cannot reach the data of song 0, block 1 (\"a.bin\") from its pointer at "
       "position 54: it lies 7238 bytes beyond the 32767 a pointer reaches\n"},
      {"a mistyped keyword",
       {{"tune.ini", "newsong\r\nsong length = 3:00\r\n"}},
       "tune.ini",
       "Error in line number 2: Unknown key word\r\n",
       "kestrune: line 2 reads \"song length = 3:00\"\n"
       "kestrune: did you mean \"songlength\"?\n"},
      {"a malformed line with a control byte",
       {{"tune.ini",
         "newsong\r\nstack = #7F\x01"
         "FE\r\n"}},
       "tune.ini",
       "Error in line number 2: Can not evalute numeric value\r\n",
       "kestrune: line 2 reads \"stack = #7F\\x01FE\"\n"},
      {"LF line ends",
       {{"tune.ini", "author = me\nnewsong\nsonglength = 3:00\n"}},
       "tune.ini",
       "\"FirstSong\" parameter must be in range from 0 to number of song minus 1\r\n",
       "kestrune: the script has no newsong line, so no song at all\n"
       "kestrune: the script's lines end with LF alone, but lines end only at CR or CR LF, so it "
       "reads as one line; convert it with: sed -i 's/$/\\r/' tune.ini\n"},
      {"a song without its length",
       {{"tune.ini", "newsong\r\nname = Intro\r\ncodename = a.bin\r\ncodeaddress = 1\r\n"},
        {"a.bin", "\xC9"}},
       "tune.ini",
       "\"SongLength\" was not defined for song number 0.\r\n",
       "kestrune: song 0 (\"Intro\") has no songlength line: add one among its lines, e.g. "
       "\"songlength = 3:00\"\n"},
      {"a missing script",
       {},
       "tune.ini",
       "Exception EInOutError in module kestrune at 00401010.\nFile not found.\r\n",
       "kestrune: cannot open the script \"tune.ini\": No such file or directory\n"},
      {"a folder for a script",
       {{"tunes/x", ""}},
       "tunes",
       "Exception EInOutError in module kestrune at 00401010.\nFile access denied.\r\n",
       "kestrune: \"tunes\" is a folder, not a script\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs an empty folder: a tune.ini left by the case before would make the missing
    // script exist. Reusing the same path keeps folder_ valid for Write, Run and the $FOLDER text.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directory(folder_);
    for (const auto& [name, bytes] : c.files) Write(name, bytes);
    const testing::ProgramRun run = Run(c.script, StandardError::kTerminal);
    EXPECT_EQ(run.output, c.report);
    EXPECT_EQ(run.exit_status, 1);
    std::string hints = c.hints;
    // The folder's name is known only at run time. Just the first marker is replaced, 7 being the
    // length of "$FOLDER", so a hint text may hold it once at most.
    const std::size_t at = hints.find("$FOLDER");
    if (at != std::string::npos) hints.replace(at, 7, folder_.string());
    EXPECT_EQ(run.errors, hints);
  }
}

// Through a pipe or into a file standard error stays empty, unless asked for; a terminal gets
// nothing when KESTRUNE_HINTS=0. The report and the status never change.
TEST_F(HintsTest, OnlyForAPersonUnlessAsked) {
  // The misspelt keyword makes each run in the table fail alike, so only the hints can differ.
  Write("tune.ini", "newsong\r\nsonglenght = 3:00\r\n");
  const std::string report = "Error in line number 2: Unknown key word\r\n";
  const std::string hints =
      "kestrune: line 2 reads \"songlenght = 3:00\"\nkestrune: did you mean \"songlength\"?\n";
  struct Case {
    StandardError errors;
    std::string setting;
    std::string expected;
  };
  // Through a pipe the value 1 brings the hints, while "yes" does no more than leaving the
  // variable unset.
  const std::vector<Case> cases = {
      {StandardError::kCaptured, "", ""},    {StandardError::kCaptured, "1", hints},
      {StandardError::kCaptured, "yes", ""}, {StandardError::kTerminal, "", hints},
      {StandardError::kTerminal, "0", ""},
  };
  for (const Case& c : cases) {
    // The setting alone would not tell the cases apart, as the empty one occurs with both a pipe
    // and a terminal.
    SCOPED_TRACE(c.setting + (c.errors == StandardError::kTerminal ? " terminal" : " pipe"));
    const testing::ProgramRun run = Run("tune.ini", c.errors, c.setting);
    EXPECT_EQ(run.output, report);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.errors, c.expected);
  }
  // A successful run has nothing to say, even to a terminal.
  Write("ok.ini", kSong + "codename = ok.ini\r\ncodeaddress = #8000\r\n");
  // The script names itself as its block file, so one file is enough: its 65 bytes at #8000 end at
  // #8040, well within memory. A terminal is used because hints are on there by default, so
  // silence means there were none.
  const testing::ProgramRun ok = Run("ok.ini", StandardError::kTerminal);
  EXPECT_EQ(ok.exit_status, 0);
  EXPECT_EQ(ok.output, "");
  EXPECT_EQ(ok.errors, "");
}

}  // namespace
}  // namespace kestrune
