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
  std::vector<std::string> FolderNames() const { return testing::FolderNames(folder_); }

  fs::path folder_;
};

// The program's file name, as the report of a failure names it ("kestrune.exe" on Windows).
std::string ProgramFile() { return fs::path(KESTRUNE_BINARY).filename().string(); }

constexpr char kUsage[] = "    Usage:\r\n  Kestrune [inifilename]\r\n";

constexpr char kHelp[] =
    "Usage: kestrune SCRIPT.ini\r\n"
    "       kestrune --help | -h | --version\r\n"
    "\r\n"
    "Builds one ZX Spectrum music file in the ZXAYEMUL format (.ay) from the\r\n"
    "description script SCRIPT.ini and writes it beside the script: tune.ini gives\r\n"
    "tune.ay (the name from its last full stop on becomes \".ay\"). The script names\r\n"
    "the files of Z80 code to load (the blocks, found relative to the current\r\n"
    "folder) and says where each loads, which routines start and play each song,\r\n"
    "how long the songs are and who made them. Each line is \"keyword = value\", or\r\n"
    "\"newsong\", which starts a song; a line ends in CR LF or CR, not in LF alone. A\r\n"
    "run that succeeds prints nothing. The first problem ends the run with a report\r\n"
    "on standard output, and an existing output stays as it was. When standard error\r\n"
    "is a terminal, lines starting \"kestrune: \" there say how to fix the problem\r\n"
    "(KESTRUNE_HINTS=1 writes them anywhere, KESTRUNE_HINTS=0 never).\r\n"
    "\r\n"
    "Keyword                     Scope   Value\r\n"
    "author, misc                global  text\r\n"
    "ripper                      global  raw text, stored after the texts\r\n"
    "firstsong                   global  number 0 to 255: the song played first\r\n"
    "fileversion, playerversion  global  number 0 to 255\r\n"
    "name                        song    text\r\n"
    "songlength                  song    time, not 0\r\n"
    "fadelength                  song    time\r\n"
    "hireg, loreg                song    number 0 to 255: registers at the start\r\n"
    "stack, init, interrupt      song    number 0 to 65535\r\n"
    "codename                    song    file name: adds a block to the song\r\n"
    "codeaddress                 song    load address 1 to 65535 of the latest block\r\n"
    "\r\n"
    "Numbers are decimal or hexadecimal ($8000, 0x8000, #8000). Times are frames\r\n"
    "(50 a second) or minutes:seconds (0:07.68), 0 to 65535 frames. Songs are\r\n"
    "counted from 0, and a file holds 1 to 256 of them.\r\n"
    "\r\n"
    "Exit status:\r\n"
    "  0  the file was written, or the text of --help or --version was printed\r\n"
    "  1  a report was printed (no output was written), or standard output\r\n"
    "     could not take the text of --help or --version\r\n"
    "  2  not exactly one argument\r\n"
    "\r\n"
    "Manual: man kestrune (installed by cmake --install), or docs/kestrune.1 and\r\n"
    "README.md in the source.\r\n";

TEST_F(CliTest, ArgumentsOtherThanOneScript) {
  const struct {
    std::vector<std::string> arguments;
    std::string output;
    int exit_status;
  } cases[] = {
      {{}, kUsage, 2},
      {{"a.ini", "b.ini"}, kUsage, 2},
      {{"--help", "tune.ini"}, kUsage, 2},
      {{"--help"}, kHelp, 0},
      {{"-h"}, kHelp, 0},
      {{"--version"}, "Kestrune " KESTRUNE_VERSION "\r\n", 0},
  };
  for (const auto& c : cases) {
    const ProgramRun run = Run(c.arguments);
    EXPECT_EQ(run.output, c.output) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(run.exit_status, c.exit_status) << ::testing::PrintToString(c.arguments);
  }
  EXPECT_TRUE(FolderNames().empty());
}

// A text that was asked for (--help, -h, --version) is the run's whole work: when standard output
// cannot take it, the run fails with status 1. Every other run keeps its status, whatever becomes
// of its report; a broken pipe under a report is left out, as it ends that run by SIGPIPE.
TEST_F(CliTest, TextAskedForThatCannotBeWrittenIsNoSuccess) {
  using testing::StandardOutput;
  WriteFile(folder_ / "block.bin", std::string(16, '\x76'));
  WriteFile(folder_ / "good.ini", SongLines("block.bin"));
  WriteFile(folder_ / "bad.ini", "bogus\r\n");
  const struct {
    std::vector<std::string> arguments;
    int exit_status;
    bool under_broken_pipe;
  } cases[] = {
      {{"--help"}, 1, true},   {{"-h"}, 1, true}, {{"--version"}, 1, true}, {{"good.ini"}, 0, true},
      {{"bad.ini"}, 1, false}, {{}, 2, false},    {{"a", "b"}, 2, false},
  };
  for (const testing::LostOutput& o : testing::kLostOutputs) {
    for (const auto& c : cases) {
      if (o.output == StandardOutput::kBrokenPipe && !c.under_broken_pipe) continue;
      SCOPED_TRACE(std::string(o.name) + " " + ::testing::PrintToString(c.arguments));
      fs::remove(folder_ / "good.ay");
      const ProgramRun run =
          testing::RunProgram(KESTRUNE_BINARY, c.arguments, folder_, {.output = o.output});
      EXPECT_EQ(run.exit_status, c.exit_status);
      EXPECT_EQ(fs::exists(folder_ / "good.ay"),
                c.arguments == std::vector<std::string>{"good.ini"});
    }
  }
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

// An output name as long as a name may be (255 bytes) is written under that name, however long
// the temporary file's name beside it would be, and leaves no temporary file behind. The scripts
// have no full stop, so that the output's name is theirs and ".ay".
TEST_F(CliTest, TheLongestOutputNames) {
  WriteFile(folder_ / "block.bin", std::string(4, '\x01'));
  WriteFile(folder_ / "tune.ini", SongLines("block.bin"));
  ASSERT_EQ(Run({"tune.ini"}).exit_status, 0);
  const std::string expected = ReadFile(folder_ / "tune.ay");
  fs::remove(folder_ / "tune.ay");
  for (const std::size_t length : {241u, 245u, 249u, 252u}) {
    const std::string script(length, 'x');
    const std::string output = script + ".ay";
    SCOPED_TRACE(output.size());
    fs::rename(folder_ / "tune.ini", folder_ / script);
    const ProgramRun run = Run({script});
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(ReadFile(folder_ / output), expected);
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"block.bin", script, output}));
    fs::remove(folder_ / output);
    fs::rename(folder_ / script, folder_ / "tune.ini");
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
