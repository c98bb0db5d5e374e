// The runner of the end-to-end tests, on the shell of the build machine: what each option does to
// the program's process, and how the run's end is reported.
#include "support/run_program.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/file_bytes.h"

namespace kestrune::testing {
namespace {

namespace fs = std::filesystem;

class RunProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = MakeTemporaryFolder("kestrune-runner-");
    // A fatal failure here keeps the test body from running, so no script starts with an empty
    // folder path.
    ASSERT_FALSE(folder_.empty());
  }
  void TearDown() override {
    // With an error code to fill, a failed removal does not throw out of the teardown.
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  // `script` run by /bin/sh, a tool of the build machine: never through a launcher.
  ProgramRun Shell(const std::string& script, RunOptions options = {}) {
    options.launched = false;
    return RunProgram("/bin/sh", {"-c", script}, folder_, options);
  }

  fs::path folder_;
};

TEST_F(RunProgramTest, OutputAndExitStatus) {
  // The first row gives its length, 5, because a string made from the bare literal would stop at
  // the NUL. The shell that signals itself ends with 128 + 15 = 143. The folder is made canonical
  // since `pwd -P` resolves symbolic links.
  const struct {
    std::string script;
    std::string output;
    int exit_status;
  } cases[] = {
      {"printf 'a\\000b\\r\\n'", std::string("a\0b\r\n", 5), 0},
      {"printf x; exit 3", "x", 3},
      {"kill -TERM $$", "", 128 + SIGTERM},
      {"pwd -P", fs::canonical(folder_).string() + "\n", 0},
      {"cat; echo end", "end\n", 0},  // standard input reads nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const ProgramRun run = Shell(c.script);
    EXPECT_EQ(run.output, c.output);
    EXPECT_EQ(run.exit_status, c.exit_status);
    EXPECT_FALSE(run.timed_out);
    EXPECT_FALSE(run.signalled);
  }
}

// Where standard output goes: each of the other places refuses the write.
TEST_F(RunProgramTest, StandardOutputThatCannotBeWritten) {
  for (const StandardOutput output :
       {StandardOutput::kClosed, StandardOutput::kBrokenPipe, StandardOutput::kFullDevice}) {
    SCOPED_TRACE(static_cast<int>(output));
    // With SIGPIPE ignored, a write to the broken pipe makes `echo` fail and the shell reach `exit
    // 7`; otherwise the signal would end it with 128 + 13 = 141.
    const ProgramRun run = Shell("trap '' PIPE; echo x 2>/dev/null || exit 7", {.output = output});
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.exit_status, 7);
  }
}

TEST_F(RunProgramTest, TheProcessIsSetUpAsAsked) {
  const int inherited = ::open("/dev/null", O_RDONLY);  // not closed on exec
  // Descriptors 0 to 2 are remade in the child, so only a higher one can show that inherited
  // descriptors are closed.
  ASSERT_GE(inherited, 3);
  const std::string descriptor = std::to_string(inherited);
  // HOME is "none" because a given environment replaces the test's own instead of adding to it.
  const struct {
    std::string name;
    std::string script;
    RunOptions options;
    std::string output;
  } cases[] = {
      {"environment", "echo \"$ONLY${HOME:-none}\"", {.environment = {{"ONLY=1"}}}, "1none\n"},
      {"umask", "umask", {.umask = 077}, "0077\n"},
      {"limit", "ulimit -n", {.limits = {{RLIMIT_NOFILE, 17}}}, "17\n"},
      {"descriptors",
       "[ -e /dev/fd/" + descriptor + " ] && echo open || echo closed",
       {},
       "closed\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramRun run = Shell(c.script, c.options);
    EXPECT_EQ(run.output, c.output);
    EXPECT_EQ(run.exit_status, 0);
  }
  ::close(inherited);
}

TEST_F(RunProgramTest, RunAsAnotherUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may run a program as another user";
  // The child enters the folder before it changes user, so a folder open only to root does not
  // stop the run. A single number from `id -G` shows that the supplementary groups are gone.
  const ProgramRun run = Shell("id -u; id -g; id -G", {.user = 65534});
  EXPECT_EQ(run.output, "65534\n65534\n65534\n");
  EXPECT_EQ(run.exit_status, 0);
}

// A program in a folder that only its owner may enter, as a build in root's home is (the test's
// folder is of mode 700): run as another user, it starts all the same, and it runs in the folder
// it was given.
TEST_F(RunProgramTest, AnotherUserRunsAProgramOfAFolderOnlyItsOwnerEnters) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may run a program as another user";
  ASSERT_EQ(fs::status(folder_).permissions(), fs::perms::owner_all);
  const fs::path program = folder_ / "who";
  WriteFile(program, "#!/bin/sh\nid -u; pwd -P\n");
  fs::permissions(program, static_cast<fs::perms>(0755));
  const ProgramRun run =
      RunProgram(program.string(), {}, folder_, {.launched = false, .user = 65534});
  EXPECT_EQ(run.output, "65534\n" + fs::canonical(folder_).string() + "\n");
  EXPECT_EQ(run.exit_status, 0);
}

TEST_F(RunProgramTest, SignalOnceTheMarkExists) {
  bool looked = false;
  // The first sleep makes the runner look for the mark more than once. `exec` puts the long sleep
  // in the shell's own process, so the signal reaches it; as a separate process it would outlive
  // the shell and hold the pipe open.
  const ProgramRun run =
      Shell("sleep 0.1; : > mark; exec sleep 30", {.signal = SIGTERM,
                                                   .signal_when = folder_ / "mark",
                                                   .before_signal = [&] { looked = true; }});
  EXPECT_TRUE(looked);
  EXPECT_TRUE(run.signalled);
  EXPECT_EQ(run.exit_status, 128 + SIGTERM);
  EXPECT_FALSE(run.timed_out);
}

TEST_F(RunProgramTest, KilledAtTheTimeLimit) {
  const ProgramRun run =
      Shell("printf started; exec sleep 30", {.time_limit = std::chrono::milliseconds(300)});
  EXPECT_TRUE(run.timed_out);
  // The runner returns at the limit without decoding the wait status, so this is not 128 + 9.
  EXPECT_EQ(run.exit_status, -1);
  EXPECT_EQ(run.output, "started");
}

}  // namespace
}  // namespace kestrune::testing
