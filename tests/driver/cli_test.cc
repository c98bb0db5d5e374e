// The program as a user runs it: arguments, reports on standard output, exit statuses, the file
// it writes and what it leaves alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/file_bytes.h"
#include "support/full_stop_names.h"
#include "support/run_program.h"
#include "support/script_text.h"

namespace kestrune {
namespace {

namespace fs = std::filesystem;
using testing::Exact;
using testing::ProgramRun;
using testing::ReadFile;
using testing::Script;
using testing::SongLines;
using testing::WriteFile;

constexpr char kFirstSongMessage[] =
    "\"FirstSong\" parameter must be in range from 0 to number of song minus 1\r\n";

// Each test works in a folder of its own, removed afterwards.
class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = testing::MakeTemporaryFolder("kestrune-cli-");
    ASSERT_FALSE(folder_.empty());
  }
  void TearDown() override {
    // In the exact form: the system would not find "v1." to remove it by its plain name.
    std::error_code ignored;
    fs::remove_all(Exact(folder_), ignored);
  }

  ProgramRun Run(const std::vector<std::string>& arguments) {
    return testing::RunProgram(KESTRUNE_BINARY, arguments, folder_);
  }
  // Writes `script` as tune.ini (and a 16-byte block.bin), then runs the program on it.
  ProgramRun RunScript(const std::string& script) {
    WriteFile(folder_ / "block.bin", std::string(16, '\x76'));
    WriteFile(folder_ / "tune.ini", script);
    return Run({"tune.ini"});
  }
  std::vector<std::string> FolderNames() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path folder_;
};

// The program's file name, as the report of a failure names it ("kestrune.exe" on Windows).
std::string ProgramFile() { return fs::path(KESTRUNE_BINARY).filename().string(); }

constexpr char kUsage[] = "    Usage:\r\n  Kestrune [inifilename]\r\n";

TEST_F(CliTest, ArgumentsOtherThanOneScript) {
  const struct {
    std::vector<std::string> arguments;
    std::string output;
    int exit_status;
  } cases[] = {
      {{}, kUsage, 2},     {{"a.ini", "b.ini"}, kUsage, 2},          {{"--help"}, kUsage, 0},
      {{"-h"}, kUsage, 0}, {{"--version"}, "Kestrune 1.0.0\r\n", 0},
  };
  for (const auto& c : cases) {
    const ProgramRun run = Run(c.arguments);
    EXPECT_EQ(run.output, c.output) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(run.exit_status, c.exit_status) << ::testing::PrintToString(c.arguments);
  }
  EXPECT_TRUE(FolderNames().empty());
}

TEST_F(CliTest, ScriptNamedLikeAnOptionIsReachedThroughItsFolder) {
  WriteFile(folder_ / "--help", "");
  const ProgramRun run = Run({"./--help"});
  EXPECT_EQ(run.output, kFirstSongMessage);
  EXPECT_EQ(run.exit_status, 1);
}

TEST_F(CliTest, ScriptThatCannotBeOpened) {
  fs::create_directory(folder_ / "songs.ini");
  const struct {
    std::string argument;
    std::string message;
  } cases[] = {
      {"missing.ini", "File not found"},
      {"no-such-folder/tune.ini", "Invalid filename"},
      {"songs.ini", "File access denied"},
  };
  for (const auto& c : cases) {
    const ProgramRun run = Run({c.argument});
    EXPECT_EQ(run.output, "Exception EInOutError in module " + ProgramFile() + " at 00401010.\n" +
                              c.message + ".\r\n")
        << c.argument;
    EXPECT_EQ(run.exit_status, 1) << c.argument;
  }
}

// Line numbers count the lines as the program reads them: CR and CR LF end a line, LF alone does
// not, and a byte 26 ends the input.
TEST_F(CliTest, LineNumbersInReports) {
  const struct {
    std::string script;
    std::string output;
  } cases[] = {
      {"\r\n\r\nbogus = 1\r\n", "Error in line number 3: Unknown key word\r\n"},
      {"\r\r\rbogus", "Error in line number 4: Bad line structure\r\n"},
      {"author = a\nbogus\rbogus\r\n", "Error in line number 2: Bad line structure\r\n"},
      {"author = a\r\nname = b\r\n",
       "Error in line number 2: Song key words without \"NewSong\"\r\n"},
      {"author = a\r\n\x1A"
       "bogus\r\n",
       kFirstSongMessage},
      {"\xEF\xBB\xBF"
       "author = a\r\n",
       "Error in line number 1: Unknown key word\r\n"},
      {"newsong\r\nsonglength = 1:x\r\n", "Error in line number 2: Can not evalute time value\r\n"},
      {"newsong\r\ncodeaddress = #8000\r\n",
       "Error in line number 2: \"CodeAddress\" without \"CodeName\"\r\n"},
      {"author = " + std::string(3 << 20, 'x') + "\r\nnewsong\r\nbogus = 1\r\n",
       "Error in line number 3: Unknown key word\r\n"},
  };
  for (const auto& c : cases) {
    const ProgramRun run = RunScript(c.script);
    EXPECT_EQ(run.output, c.output) << c.script.substr(0, 40);
    EXPECT_EQ(run.exit_status, 1) << c.script.substr(0, 40);
    EXPECT_FALSE(fs::exists(folder_ / "tune.ay"));
  }
}

TEST_F(CliTest, ChecksAndBuildErrorsAreReported) {
  const struct {
    std::string script;
    std::string output;
  } cases[] = {
      {"", kFirstSongMessage},
      {"newsong\r\nsonglength = 5\r\n", "No any files was defined\r\n"},
      {Script({"newsong", "codename = block.bin", "codeaddress = #8000"}),
       "\"SongLength\" was not defined for song number 0.\r\n"},
      {SongLines("absent.bin"), "Error: One of block files not found or can not be open\r\n"},
      {SongLines("block.bin", "#FFF8"),
       "Error: \"CodeAddress\" plus its code length greater then 65536\r\n"},
  };
  for (const auto& c : cases) {
    const ProgramRun run = RunScript(c.script);
    EXPECT_EQ(run.output, c.output) << c.script;
    EXPECT_EQ(run.exit_status, 1) << c.script;
    EXPECT_FALSE(fs::exists(folder_ / "tune.ay")) << c.script;
  }
}

// A successful run prints nothing. Block files are found relative to the current folder, not
// the script's.
TEST_F(CliTest, SuccessIsSilentAndWritesTheFile) {
  fs::create_directory(folder_ / "songs");
  WriteFile(folder_ / "block.bin", std::string(16, '\x76'));
  WriteFile(folder_ / "songs" / "tune.ini", SongLines("block.bin", "#FFF0"));
  const ProgramRun run = Run({"songs/tune.ini"});
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.exit_status, 0);
  const std::string image = ReadFile(folder_ / "songs" / "tune.ay");
  ASSERT_GE(image.size(), 16u);
  EXPECT_EQ(image.substr(0, 8), "ZXAYEMUL");
  EXPECT_EQ(image.substr(image.size() - 16), std::string(16, '\x76'));
  EXPECT_EQ(FolderNames(), (std::vector<std::string>{"block.bin", "songs"}));
}

// The output's name replaces what follows the last full stop anywhere in the path, or appends
// ".ay" when there is none.
TEST_F(CliTest, OutputNameFollowsTheScriptName) {
  fs::create_directory(folder_ / "v1.2");
  const struct {
    std::string script;
    std::string output;
  } cases[] = {
      {"tune.ini", "tune.ay"},
      {"tune", "tune.ay"},
      {"tune.big.ini", "tune.big.ay"},
      {"v1.2/tune", "v1.ay"},
  };
  WriteFile(folder_ / "block.bin", std::string(4, '\x01'));
  for (const auto& c : cases) {
    WriteFile(folder_ / c.script, SongLines("block.bin"));
    const ProgramRun run = Run({c.script});
    EXPECT_EQ(run.exit_status, 0) << c.script << run.output;
    EXPECT_TRUE(fs::exists(folder_ / c.output)) << c.script;
    fs::remove(folder_ / c.output);
  }
}

// Names mean the same files on every platform: a trailing full stop or blank is part of a name,
// of a script, a folder, a block file and the output alike.
TEST_F(CliTest, NamesKeepTrailingFullStopsAndBlanks) {
  ASSERT_NO_FATAL_FAILURE(testing::WriteFullStopNames(folder_));
  const struct {
    fs::path script;
    std::string argument;
    fs::path output;
  } cases[] = {
      {folder_ / "tune.", "tune.", folder_ / "tune.ay"},
      {folder_ / "tune ", "tune ", folder_ / "tune .ay"},
      {folder_ / "tune. ", "tune. ", folder_ / "tune.ay"},
      {folder_ / "v1." / "tune.ini", "v1./tune.ini", folder_ / "v1." / "tune.ay"},
      {folder_ / "v1." / "tune.", "v1./tune.", folder_ / "v1." / "tune.ay"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument);
    WriteFile(Exact(c.script), SongLines("block."));
    testing::ExpectBuiltFromFullStopBlock(Run({c.argument}), c.output);
  }
  EXPECT_EQ(FolderNames(), (std::vector<std::string>{"block", "block.", "tune", "tune ", "tune.",
                                                     "tune. ", "v1."}));
  EXPECT_EQ(ReadFile(folder_ / "tune"), "bogus\r\n");
}

// A failed run leaves an earlier output exactly as it was and no temporary file behind.
TEST_F(CliTest, FailureKeepsAnEarlierOutput) {
  const std::string earlier = "an earlier output";
  const std::string scripts[] = {
      "bogus\r\n",
      SongLines("absent.bin"),
      SongLines("block.bin", "#FFFF"),
  };
  for (const std::string& script : scripts) {
    WriteFile(folder_ / "tune.ay", earlier);
    const ProgramRun run = RunScript(script);
    EXPECT_EQ(run.exit_status, 1) << script;
    EXPECT_EQ(ReadFile(folder_ / "tune.ay"), earlier) << script;
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"block.bin", "tune.ay", "tune.ini"}));
  }
}

// Bytes of texts and names pass through unconverted, and a rerun replaces the output whole.
TEST_F(CliTest, TextsPassThroughAndRerunReplacesTheOutput) {
  const std::string name = "\xC4\xE9 caf\xE9";
  WriteFile(folder_ / "tune.ay", std::string(100000, 'z'));
  const ProgramRun run = RunScript("author = " + name + "\r\n" + SongLines("block.bin"));
  EXPECT_EQ(run.exit_status, 0) << run.output;
  const std::string image = ReadFile(folder_ / "tune.ay");
  EXPECT_NE(image.find(name + '\0'), std::string::npos);
  EXPECT_LT(image.size(), 200u);
}

}  // namespace
}  // namespace kestrune
