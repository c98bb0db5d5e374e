// kestrune-unpack as a user runs it: beside kestrune, on files kestrune wrote, into folders on
// disk, with its reports, exit statuses and the files it writes or leaves alone.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "support/file_bytes.h"
#include "support/run_program.h"
#include "support/script_text.h"

namespace kestrune {
namespace {

namespace fs = std::filesystem;
using testing::ProgramRun;
using testing::ReadFile;
using testing::WriteFile;

class UnpackCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = testing::MakeTemporaryFolder("kestrune-unpack-cli-");
    ASSERT_FALSE(folder_.empty());
    // A two-song tune that shares its player block, built by kestrune itself.
    WriteFile(folder_ / "player.bin", std::string(100, '\x11'));
    WriteFile(folder_ / "melody.bin", std::string(30, '\x22'));
    WriteFile(
        folder_ / "tune.ini",
        testing::Script({"author = Someone", "misc = Tests", "ripper = by hand", "newsong",
                         "name = First", "songlength = 3:00", "stack = #7FFE", "init = #8000",
                         "interrupt = #8003", "codename = player.bin", "codeaddress = #8000",
                         "codename = melody.bin", "codeaddress = #C000", "newsong", "name = Second",
                         "songlength = 100", "codename = player.bin", "codeaddress = #8000"}));
    const ProgramRun built = Kestrune({"tune.ini"}, folder_);
    ASSERT_EQ(built.exit_status, 0) << built.output;
    original_ = ReadFile(folder_ / "tune.ay");
    ASSERT_FALSE(original_.empty());
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  static ProgramRun Kestrune(const std::vector<std::string>& arguments, const fs::path& in) {
    return testing::RunProgram(KESTRUNE_BINARY, arguments, in);
  }
  ProgramRun Unpack(const std::vector<std::string>& arguments) {
    return testing::RunProgram(KESTRUNE_UNPACK_BINARY, arguments, folder_);
  }
  // The tune with song 1's length 0, which a script cannot give.
  std::string ZeroLength() const {
    std::string zero_length = original_;
    zero_length[20 + 2 * 4 + 14 + 4] = 0;  // song 1's length, high byte and low byte
    zero_length[20 + 2 * 4 + 14 + 5] = 0;
    return zero_length;
  }
  static std::vector<std::string> Names(const fs::path& folder) {
    return testing::FolderNames(folder);
  }

  fs::path folder_;
  std::string original_;
};

// The bundled workflow: unpack, then kestrune in the folder builds the same bytes.
TEST_F(UnpackCliTest, UnpackThenBuildGivesTheSameFile) {
  const ProgramRun run = Unpack({"tune.ay"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(
      Names(folder_ / "tune"),
      (std::vector<std::string>{"song00-block0-8000.bin", "song00-block1-C000.bin", "tune.ini"}));
  EXPECT_EQ(ReadFile(folder_ / "tune" / "song00-block0-8000.bin"), std::string(100, '\x11'));
  const std::string script = ReadFile(folder_ / "tune" / "tune.ini");
  EXPECT_EQ(script.rfind("author = Someone\r\nmisc = Tests\r\nripper = by hand\r\n", 0), 0u)
      << script;
  const ProgramRun rebuilt = Kestrune({"tune.ini"}, folder_ / "tune");
  EXPECT_EQ(rebuilt.exit_status, 0) << rebuilt.output;
  EXPECT_EQ(ReadFile(folder_ / "tune" / "tune.ay"), original_);
}

TEST_F(UnpackCliTest, VerifyAndAnotherFolder) {
  const ProgramRun run = Unpack({"--verify", "tune.ay", "-o", "elsewhere"});
  EXPECT_EQ(run.output,
            "kestrune-unpack: wrote elsewhere/tune.ini and 2 block files\nverify: identical\n");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_TRUE(fs::exists(folder_ / "elsewhere" / "tune.ini"));
  EXPECT_FALSE(fs::exists(folder_ / "tune"));
}

// A second run replaces nothing without --force, and with it replaces the files but never a
// link, which could lead outside the folder.
TEST_F(UnpackCliTest, ExistingFiles) {
  ASSERT_EQ(Unpack({"tune.ay"}).exit_status, 0);
  WriteFile(folder_ / "tune" / "tune.ini", "edited");
  ProgramRun run = Unpack({"tune.ay"});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.output,
            "kestrune-unpack: tune/song00-block0-8000.bin exists; --force replaces it\n"
            "kestrune-unpack: tune/song00-block1-C000.bin exists; --force replaces it\n"
            "kestrune-unpack: tune/tune.ini exists; --force replaces it\n"
            "kestrune-unpack: nothing written\n");
  EXPECT_EQ(ReadFile(folder_ / "tune" / "tune.ini"), "edited");
  run = Unpack({"tune.ay", "--force", "--verify"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.output,
            "kestrune-unpack: replaced tune/song00-block0-8000.bin\n"
            "kestrune-unpack: replaced tune/song00-block1-C000.bin\n"
            "kestrune-unpack: replaced tune/tune.ini\n"
            "kestrune-unpack: wrote tune/tune.ini and 2 block files\n"
            "verify: identical\n");
  EXPECT_NE(ReadFile(folder_ / "tune" / "tune.ini"), "edited");
#ifndef _WIN32
  fs::remove(folder_ / "tune" / "song00-block1-C000.bin");
  WriteFile(folder_ / "outside.bin", "keep");
  fs::create_symlink(folder_ / "outside.bin", folder_ / "tune" / "song00-block1-C000.bin");
  run = Unpack({"tune.ay", "--force"});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.output,
            "kestrune-unpack: tune/song00-block1-C000.bin exists and is no plain file; it is "
            "never replaced\n"
            "kestrune-unpack: nothing written\n");
  EXPECT_EQ(ReadFile(folder_ / "outside.bin"), "keep");
#endif
}

// --force never lets an output replace the input itself, whatever name it has there.
TEST_F(UnpackCliTest, TheInputIsNeverReplaced) {
  fs::create_directory(folder_ / "d");
  // The input under its own first block's name, and a hard link to it under that name.
  fs::copy_file(folder_ / "tune.ay", folder_ / "d" / "song00-block0-8000.bin");
  fs::create_directory(folder_ / "e");
  std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"d/song00-block0-8000.bin", "-o", "d", "--force"}, "d/song00-block0-8000.bin"}};
#ifndef _WIN32
  ASSERT_EQ(::link((folder_ / "tune.ay").c_str(), (folder_ / "e" / "tune.ini").c_str()), 0);
  cases.push_back({{"tune.ay", "-o", "e", "--force"}, "e/tune.ini"});
#endif
  for (const auto& [arguments, input] : cases) {
    SCOPED_TRACE(input);
    const ProgramRun run = Unpack(arguments);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.output, "kestrune-unpack: " + input +
                              " is the input file itself; it is never replaced\n"
                              "kestrune-unpack: nothing written\n");
    EXPECT_EQ(ReadFile(folder_ / input), original_);
  }
}

// A NAME up to the longest a file name can take with ".ini" after it: the temporary files beside
// the outputs get names that fit as well.
TEST_F(UnpackCliTest, LongestNames) {
  for (const std::size_t length : {243u, 244u, 248u, 251u}) {
    SCOPED_TRACE(length);
    const std::string name(length, 'n');
    fs::copy_file(folder_ / "tune.ay", folder_ / (name + ".ay"));
    const ProgramRun run = Unpack({name + ".ay", "-o", "out" + std::to_string(length), "--verify"});
    EXPECT_EQ(run.exit_status, 0) << run.output;
    EXPECT_EQ(ReadFile(folder_ / ("out" + std::to_string(length)) / (name + ".ini")).empty(),
              false);
    EXPECT_EQ(Names(folder_ / ("out" + std::to_string(length))).size(), 3u);
  }
}

// The report is part of the result: the verdict of --verify, what --lossy wrote instead. When
// standard output cannot take it, the run fails (the files stay written); a run that has nothing
// to report succeeds whatever standard output is.
TEST_F(UnpackCliTest, AReportThatCannotBeWrittenFailsTheRun) {
  using testing::StandardOutput;
  WriteFile(folder_ / "zero.ay", ZeroLength());
  std::vector<testing::LostOutput> outputs = {{StandardOutput::kCaptured, "captured"}};
  outputs.insert(outputs.end(), std::begin(testing::kLostOutputs), std::end(testing::kLostOutputs));
  const struct {
    std::vector<std::string> arguments;
    int captured_status;  // with an output that takes the report
    int lost_status;      // with one that does not
    const char* written;  // the script the run writes, "" for none
  } cases[] = {
      {{"tune.ay", "--verify", "-o", "verified"}, 0, 1, "verified/tune.ini"},
      {{"zero.ay", "--lossy", "-o", "lossy"}, 0, 1, "lossy/zero.ini"},
      {{"tune.ay", "-o", "quiet"}, 0, 0, "quiet/tune.ini"},
      {{"missing.ay"}, 1, 1, ""},
      {{"--help"}, 0, 1, ""},
      {{"--version"}, 0, 1, ""},
  };
  for (const auto& o : outputs) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(o.name) + " " + ::testing::PrintToString(c.arguments));
      for (const char* made : {"verified", "lossy", "quiet"}) fs::remove_all(folder_ / made);
      const ProgramRun run =
          testing::RunProgram(KESTRUNE_UNPACK_BINARY, c.arguments, folder_, {.output = o.output});
      EXPECT_EQ(run.exit_status,
                o.output == StandardOutput::kCaptured ? c.captured_status : c.lost_status);
      if (*c.written != '\0') {
        EXPECT_TRUE(fs::exists(folder_ / c.written));
      }
    }
  }
}

// Refused runs write nothing, not even the folder.
TEST_F(UnpackCliTest, RefusedRunsWriteNothing) {
  WriteFile(folder_ / "zero.ay", ZeroLength());
  ProgramRun run = Unpack({"zero.ay"});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.output,
            "song 1: songlength: 0, which a script cannot give; --lossy: 2:30 (7500 frames), the "
            "150 s libgme plays for a length of 0\n"
            "kestrune-unpack: nothing written: 1 field the script cannot say as the file has it; "
            "--lossy writes what its line shows\n");
  EXPECT_FALSE(fs::exists(folder_ / "zero"));

  run = Unpack({"zero.ay", "--lossy"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_TRUE(fs::exists(folder_ / "zero" / "zero.ini"));

  WriteFile(folder_ / "text.ay", "just some text, no music");
  run = Unpack({"text.ay"});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.output,
            "kestrune-unpack: text.ay is no ZXAYEMUL file: it does not begin with ZXAYEMUL\n");
  EXPECT_FALSE(fs::exists(folder_ / "text"));
}

#ifndef _WIN32
// A failed file operation is reported with the system's own reason, and nothing is left behind.
// Run as nobody when the tests run as root, whom no permission stops.
TEST_F(UnpackCliTest, FailedFileOperationsGiveTheSystemsReason) {
  fs::create_symlink("loop.ay", folder_ / "loop.ay");
  WriteFile(folder_ / "secret.ay", original_);
  const struct {
    const char* name;
    fs::perms mode;
  } modes[] = {
      {"secret.ay", fs::perms::none},
      {"locked", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                     fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec},
      {"closed", fs::perms::none},
      {"unsearchable", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                           fs::perms::group_write | fs::perms::others_read |
                           fs::perms::others_write},
  };
  for (const auto& m : modes) {
    if (!fs::exists(folder_ / m.name)) fs::create_directory(folder_ / m.name);
    fs::permissions(folder_ / m.name, m.mode);
  }
  fs::permissions(folder_, fs::perms::all);
  const std::string nothing = "kestrune-unpack: nothing written\n";
  const struct {
    std::vector<std::string> arguments;
    std::string output;
  } cases[] = {
      {{"missing.ay"}, "kestrune-unpack: cannot read missing.ay: No such file or directory.\n"},
      {{"loop.ay"}, "kestrune-unpack: cannot read loop.ay: Too many levels of symbolic links.\n"},
      {{"secret.ay"}, "kestrune-unpack: cannot read secret.ay: Permission denied.\n"},
      // A folder the system will not open is still said to be a folder.
      {{"closed"}, "kestrune-unpack: cannot read closed: it is a folder.\n"},
      // A folder missing on the way, not "Invalid filename".
      {{"tune.ay", "-o", "no/such/folder"},
       "kestrune-unpack: cannot make the folder no/such/folder: No such file or directory.\n" +
           nothing},
      {{"tune.ay", "-o", "tune.ay/sub"},
       "kestrune-unpack: cannot make the folder tune.ay/sub: Not a directory.\n" + nothing},
      // A loop of links, not a folder that "exists and is no folder" nor files that exist.
      {{"tune.ay", "-o", "loop.ay"},
       "kestrune-unpack: cannot make the folder loop.ay: Too many levels of symbolic links.\n" +
           nothing},
      {{"tune.ay", "-o", "loop.ay/deeper"},
       "kestrune-unpack: cannot make the folder loop.ay/deeper: Too many levels of symbolic "
       "links.\n" +
           nothing},
      {{"tune.ay", "-o", "closed/sub"},
       "kestrune-unpack: cannot make the folder closed/sub: Permission denied.\n" + nothing},
      {{"tune.ay", "-o", "locked/sub"},
       "kestrune-unpack: cannot make the folder locked/sub: Permission denied.\n" + nothing},
      // The first name that cannot be looked at, not every name as one that exists.
      {{"tune.ay", "-o", "unsearchable"},
       "kestrune-unpack: cannot look at unsearchable/song00-block0-8000.bin: Permission "
       "denied.\n" +
           nothing},
      {{"tune.ay", "-o", "locked"},
       "kestrune-unpack: cannot write locked/song00-block0-8000.bin: Permission denied.\n" +
           nothing},
  };
  testing::RunOptions options;
  if (::geteuid() == 0) options.user = 65534;
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const ProgramRun run =
        testing::RunProgram(KESTRUNE_UNPACK_BINARY, c.arguments, folder_, options);
    EXPECT_EQ(run.output, c.output);
    EXPECT_EQ(run.exit_status, 1);
  }
  for (const auto& m : modes) fs::permissions(folder_ / m.name, fs::perms::owner_all);
  EXPECT_EQ(Names(folder_),
            (std::vector<std::string>{"closed", "locked", "loop.ay", "melody.bin", "player.bin",
                                      "secret.ay", "tune.ay", "tune.ini", "unsearchable"}));
  for (const char* folder : {"closed", "locked", "unsearchable"}) {
    EXPECT_TRUE(Names(folder_ / folder).empty()) << folder;
  }
}
#endif

// Only a regular file is read: a folder is refused, and so is a FIFO, at once even when nothing
// writes to it.
TEST_F(UnpackCliTest, InputThatIsNoRegularFile) {
  fs::create_directory(folder_ / "folder.ay");
  std::vector<std::pair<std::string, std::string>> cases = {
      {"folder.ay", "kestrune-unpack: cannot read folder.ay: it is a folder.\n"}};
#ifndef _WIN32
  ASSERT_EQ(::mkfifo((folder_ / "fifo.ay").c_str(), 0600), 0);
  cases.emplace_back("fifo.ay", "kestrune-unpack: cannot read fifo.ay: it is no regular file.\n");
#endif
  for (const auto& [input, report] : cases) {
    SCOPED_TRACE(input);
    testing::RunOptions options;
#ifndef _WIN32
    options.time_limit = std::chrono::seconds(10);
#endif
    const ProgramRun run =
        testing::RunProgram(KESTRUNE_UNPACK_BINARY, {input, "-o", "out"}, folder_, options);
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.output, report);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_FALSE(fs::exists(folder_ / "out"));
  }
}

#ifndef _WIN32
// A write that fails on a real disk (here a file-size limit, which makes writes fail instead of
// ending the process) takes back every file the run made, the folder included, and leaves no
// temporary file.
TEST_F(UnpackCliTest, AFailedWriteLeavesNothing) {
  if (std::getenv("KESTRUNE_TEST_LAUNCHER") != nullptr) {
    GTEST_SKIP() << "the limit is set by the build machine's shell, which an emulator cannot run";
  }
  WriteFile(folder_ / "small.bin", std::string(100, 's'));
  WriteFile(folder_ / "big.bin", std::string(6000, 'b'));
  WriteFile(folder_ / "two.ini",
            testing::Script({"newsong", "songlength = 1", "codename = small.bin",
                             "codeaddress = #4000", "codename = big.bin", "codeaddress = #8000"}));
  ASSERT_EQ(Kestrune({"two.ini"}, folder_).exit_status, 0);
  // A limit of 4 blocks: 2048 or 4096 bytes, as the shell counts them.
  const ProgramRun run = testing::RunProgram(
      "/bin/sh", {"-c", "ulimit -f 4 && exec \"$0\" \"$@\"", KESTRUNE_UNPACK_BINARY, "two.ay"},
      folder_);
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.output,
            "kestrune-unpack: cannot write two/song00-block1-8000.bin: File too large.\n"
            "kestrune-unpack: nothing written\n");
  EXPECT_FALSE(fs::exists(folder_ / "two"));

  // Into a folder that exists, which stays, with nothing in it.
  fs::create_directory(folder_ / "kept");
  const ProgramRun again = testing::RunProgram(
      "/bin/sh",
      {"-c", "ulimit -f 4 && exec \"$0\" \"$@\"", KESTRUNE_UNPACK_BINARY, "two.ay", "-o", "kept"},
      folder_);
  EXPECT_EQ(again.exit_status, 1);
  EXPECT_TRUE(Names(folder_ / "kept").empty());

  // With --force over an earlier unpack, the failure replaces nothing: no new block beside the
  // old script, and no temporary file.
  ASSERT_EQ(Unpack({"two.ay", "-o", "old"}).exit_status, 0);
  WriteFile(folder_ / "old" / "two.ini", "old script");
  WriteFile(folder_ / "old" / "song00-block0-4000.bin", "old block");
  const ProgramRun forced =
      testing::RunProgram("/bin/sh",
                          {"-c", "ulimit -f 4 && exec \"$0\" \"$@\"", KESTRUNE_UNPACK_BINARY,
                           "two.ay", "-o", "old", "--force"},
                          folder_);
  EXPECT_EQ(forced.exit_status, 1);
  EXPECT_EQ(forced.output.find("replaced"), std::string::npos) << forced.output;
  EXPECT_NE(forced.output.find("kestrune-unpack: nothing written\n"), std::string::npos);
  EXPECT_EQ(ReadFile(folder_ / "old" / "two.ini"), "old script");
  EXPECT_EQ(ReadFile(folder_ / "old" / "song00-block0-4000.bin"), "old block");
  EXPECT_EQ(
      Names(folder_ / "old"),
      (std::vector<std::string>{"song00-block0-4000.bin", "song00-block1-8000.bin", "two.ini"}));
}
#endif

TEST_F(UnpackCliTest, HelpVersionAndUsage) {
  ProgramRun run = Unpack({"--help"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.output.rfind("Usage: kestrune-unpack FILE.ay [-o DIR]", 0), 0u) << run.output;
  run = Unpack({"--version"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.output, std::string("kestrune-unpack ") + KESTRUNE_VERSION + "\n");
  for (const std::vector<std::string>& wrong :
       {std::vector<std::string>{}, {"a.ay", "b.ay"}, {"--bogus", "tune.ay"}, {"tune.ay", "-o"}}) {
    run = Unpack(wrong);
    EXPECT_EQ(run.exit_status, 2) << ::testing::PrintToString(wrong);
    EXPECT_EQ(run.output, "");  // the usage goes to standard error
  }
  EXPECT_FALSE(fs::exists(folder_ / "tune"));
}

}  // namespace
}  // namespace kestrune
