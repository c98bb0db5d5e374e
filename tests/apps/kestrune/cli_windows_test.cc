// The program on Windows: the command line as it receives it whole, paths with drive letters and
// backslashes, the output name beside such paths, and the file layer's own cases.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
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
using testing::SongLines;
using testing::WriteFile;

constexpr char kUsage[] = "    Usage:\r\n  Kestrune [inifilename]\r\n";

std::string OpenFailure(const std::string& site, const std::string& message) {
  return "Exception EInOutError in module " + fs::path(KESTRUNE_BINARY).filename().string() +
         " at " + site + ".\n" + message + ".\r\n";
}

class CliWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = testing::MakeTemporaryFolder("kestrune-win-");
    ASSERT_FALSE(folder_.empty());
    WriteFile(folder_ / "block.bin", std::string(16, '\x76'));
  }
  void TearDown() override {
    // In the exact form: the system would not find "v1." to remove it by its plain name.
    std::error_code ignored;
    fs::remove_all(Exact(folder_), ignored);
  }
  ProgramRun RunLine(const std::string& arguments) {
    return testing::RunCommandLine(KESTRUNE_BINARY, arguments, folder_);
  }
  static std::vector<std::string> Names(const fs::path& folder) {
    return testing::FolderNames(folder);
  }
  // The folder as the program sees it: drive letter, backslashes, no trailing separator.
  std::string Native() const { return folder_.string(); }

  fs::path folder_;
};

// Each row is the command-line text after the program's name. The script "my songs\tune.ini"
// builds my songs\tune.ay; a row that names it as one argument succeeds.
TEST_F(CliWindowsTest, CommandLineIsSplitAsTheProgramReceivesIt) {
  fs::create_directory(folder_ / "my songs");
  WriteFile(folder_ / "my songs" / "tune.ini", SongLines("block.bin"));
  const struct {
    std::string arguments;
    std::string output;
    int exit_status;
  } cases[] = {
      {"\"my songs\\tune.ini\"", "", 0},
      {"my\" songs\"\\tune.ini", "", 0},
      {"\"my songs\"\\tune.ini", "", 0},
      {"\"\"\"my songs\\tune.ini\"", "", 0},
      {"\"\"\"\"\"my songs\\tune.ini", "", 0},
      {"\t \"my songs\\tune.ini\" \t", "", 0},
      {"\"my songs\\tune.ini\" \"\"", "", 0},
      {"\"my songs\\tune.ini", "", 0},
      {"my songs\\tune.ini", kUsage, 2},
      {"\"my songs\\tune.ini\" \"\" x", kUsage, 2},
      {"", kUsage, 2},
      {"\"\"", kUsage, 2},
      {"\"\" \"\"", kUsage, 2},
      {"\"--version\"", "Kestrune " KESTRUNE_VERSION "\r\n", 0},
      {"\"\"--version", "Kestrune " KESTRUNE_VERSION "\r\n", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    fs::remove(folder_ / "my songs" / "tune.ay");
    const ProgramRun run = RunLine(c.arguments);
    EXPECT_EQ(run.output, c.output);
    EXPECT_EQ(run.exit_status, c.exit_status);
    EXPECT_EQ(fs::exists(folder_ / "my songs" / "tune.ay"), c.exit_status == 0 && c.output.empty());
  }
}

// Absolute paths with a drive letter, backslashes or slashes, a path relative to a drive's
// current folder ("C:tune.ini") or to the root of the current drive ("\\songs\\tune.ini"), and a
// path in the "\\?\" form; the output lands beside the script each time.
TEST_F(CliWindowsTest, PathsWithDriveLettersAndBackslashes) {
  fs::create_directory(folder_ / "songs");
  WriteFile(folder_ / "songs" / "tune.ini", SongLines("block.bin"));
  WriteFile(folder_ / "tune.ini", SongLines("block.bin"));
  const std::string drive = Native().substr(0, 2);
  ASSERT_EQ(drive[1], ':') << Native();
  std::string forward = Native();
  std::replace(forward.begin(), forward.end(), '\\', '/');
  const struct {
    std::string argument;
    fs::path output;
  } cases[] = {
      {"\"" + Native() + "\\songs\\tune.ini\"", folder_ / "songs" / "tune.ay"},
      {"\"" + forward + "/songs/tune.ini\"", folder_ / "songs" / "tune.ay"},
      {"\"" + Native() + "\\songs/tune.ini\"", folder_ / "songs" / "tune.ay"},
      {"songs\\tune.ini", folder_ / "songs" / "tune.ay"},
      {".\\songs\\..\\tune.ini", folder_ / "tune.ay"},
      {drive + "tune.ini", folder_ / "tune.ay"},
      {"\"" + Native().substr(2) + "\\songs\\tune.ini\"", folder_ / "songs" / "tune.ay"},
      {"\"\\\\?\\" + Native() + "\\songs\\tune.ini\"", folder_ / "songs" / "tune.ay"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument);
    const ProgramRun run = RunLine(c.argument);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.exit_status, 0);
    const std::string image = ReadFile(c.output);
    ASSERT_GE(image.size(), 16u);
    EXPECT_EQ(image.substr(0, 8), "ZXAYEMUL");
    EXPECT_EQ(image.substr(image.size() - 16), std::string(16, '\x76'));
    fs::remove(c.output);
  }
  EXPECT_EQ(Names(folder_), (std::vector<std::string>{"block.bin", "songs", "tune.ini"}));
  EXPECT_EQ(Names(folder_ / "songs"), (std::vector<std::string>{"tune.ini"}));
}

// The last full stop anywhere in the path starts what ".ay" replaces, in a folder name too; a
// backslash is no full stop.
TEST_F(CliWindowsTest, OutputNameWithBackslashes) {
  fs::create_directory(folder_ / "v1.2");
  fs::create_directory(folder_ / "songs");
  const struct {
    std::string script;
    std::string output;
  } cases[] = {
      {"songs\\tune.ini", "songs\\tune.ay"},         {"songs\\tune", "songs\\tune.ay"},
      {"songs\\tune.big.ini", "songs\\tune.big.ay"}, {"v1.2\\tune", "v1.ay"},
      {"v1.2\\tune.ini", "v1.2\\tune.ay"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    WriteFile(folder_ / c.script, SongLines("block.bin"));
    const ProgramRun run = RunLine(c.script);
    EXPECT_EQ(run.exit_status, 0) << run.output;
    EXPECT_TRUE(fs::exists(folder_ / c.output));
    fs::remove(folder_ / c.output);
  }
}

// The Windows forms of a path keep a trailing full stop too: with a drive letter, relative to a
// drive's current folder, with backslashes, and in the "\\?\" form.
TEST_F(CliWindowsTest, TrailingFullStopsInWindowsPaths) {
  ASSERT_NO_FATAL_FAILURE(testing::WriteFullStopNames(folder_));
  WriteFile(Exact(folder_ / "tune."), SongLines("block."));
  WriteFile(Exact(folder_ / "v1." / "tune."), SongLines("block."));
  const std::string drive = Native().substr(0, 2);
  const struct {
    std::string argument;
    fs::path output;
  } cases[] = {
      {"\"" + Native() + "\\tune.\"", folder_ / "tune.ay"},
      {drive + "tune.", folder_ / "tune.ay"},
      {"v1.\\tune.", folder_ / "v1." / "tune.ay"},
      {"\"" + Native() + "\\v1.\\..\\v1.\\tune.\"", folder_ / "v1." / "tune.ay"},
      {"\"\\\\?\\" + Native() + "\\tune.\"", folder_ / "tune.ay"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument);
    testing::ExpectBuiltFromFullStopBlock(RunLine(c.argument), c.output);
  }
}

// Device names stay the system's: NUL, in any spelling, reads as an empty script and is no
// block file; no file of that name appears.
TEST_F(CliWindowsTest, DeviceNamesReachTheDevices) {
  const std::string empty_script =
      "\"FirstSong\" parameter must be in range from 0 to number of song minus 1\r\n";
  WriteFile(folder_ / "device.ini", SongLines("NUL"));
  const struct {
    std::string argument;
    std::string output;
  } cases[] = {
      {"NUL", empty_script},
      {"nul", empty_script},
      {"\\\\.\\NUL", empty_script},
      {"//./NUL", empty_script},
      {"device.ini", "Error: One of block files not found or can not be open\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument);
    const ProgramRun run = RunLine(c.argument);
    EXPECT_EQ(run.output, c.output);
    EXPECT_EQ(run.exit_status, 1);
  }
  EXPECT_EQ(Names(folder_), (std::vector<std::string>{"block.bin", "device.ini"}));
}

// The system's own error numbers give the failure codes: 2 for a missing file, 3 for a missing
// folder or a name that cannot be one, 5 for a folder. Each report is byte for byte, the first
// line ended by LF alone and the second by CR LF, as the console gets them.
TEST_F(CliWindowsTest, OpenFailuresAndLineEnds) {
  fs::create_directory(folder_ / "songs.ini");
  const struct {
    std::string argument;
    std::string message;
  } cases[] = {
      {"missing.ini", "File not found"},
      {"\"" + Native() + "\\missing.ini\"", "File not found"},
      {"no-such-folder\\tune.ini", "Invalid filename"},
      {"\"" + Native() + "\\no such folder\\tune.ini\"", "Invalid filename"},
      {"bad?name.ini", "Invalid filename"},
      {"songs.ini", "File access denied"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument);
    const ProgramRun run = RunLine(c.argument);
    EXPECT_EQ(run.output, OpenFailure("00401010", c.message));
    EXPECT_EQ(run.exit_status, 1);
  }
  EXPECT_EQ(Names(folder_), (std::vector<std::string>{"block.bin", "songs.ini"}));
}

// A read-only output is refused as a plain create would refuse it, and stays as it was; an
// output that may be written is replaced whole and keeps its attributes.
TEST_F(CliWindowsTest, ExistingOutputs) {
  WriteFile(folder_ / "tune.ini", SongLines("block.bin"));
  const std::wstring output = (folder_ / "tune.ay").wstring();
  WriteFile(folder_ / "tune.ay", "an earlier output");
  ASSERT_TRUE(::SetFileAttributesW(output.c_str(), FILE_ATTRIBUTE_READONLY));
  ProgramRun run = RunLine("tune.ini");
  EXPECT_EQ(run.output, OpenFailure("00404010", "File access denied"));
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(ReadFile(folder_ / "tune.ay"), "an earlier output");
  EXPECT_EQ(Names(folder_), (std::vector<std::string>{"block.bin", "tune.ay", "tune.ini"}));

  ASSERT_TRUE(::SetFileAttributesW(output.c_str(), FILE_ATTRIBUTE_HIDDEN));
  run = RunLine("tune.ini");
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(ReadFile(folder_ / "tune.ay").substr(0, 8), "ZXAYEMUL");
  EXPECT_EQ(::GetFileAttributesW(output.c_str()) & FILE_ATTRIBUTE_HIDDEN,
            static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
  EXPECT_EQ(Names(folder_), (std::vector<std::string>{"block.bin", "tune.ay", "tune.ini"}));
}

// Names with bytes from 128 up reach the system as the script holds them: a block file made
// under the same bytes by the system's own byte-string call is found.
TEST_F(CliWindowsTest, ByteNamesReachTheSystemUnconverted) {
  const std::string name = "caf\xE9.bin";
  const HANDLE made = ::CreateFileA((folder_.string() + "\\" + name).c_str(), GENERIC_WRITE, 0,
                                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(made, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ASSERT_TRUE(::WriteFile(made, "\x11\x22\x33", 3, &written, nullptr));
  ::CloseHandle(made);
  WriteFile(folder_ / "tune.ini", SongLines(name));
  const ProgramRun run = RunLine("tune.ini");
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.exit_status, 0);
  const std::string image = ReadFile(folder_ / "tune.ay");
  ASSERT_GE(image.size(), 3u);
  EXPECT_EQ(image.substr(image.size() - 3), "\x11\x22\x33");
}

}  // namespace
}  // namespace kestrune
