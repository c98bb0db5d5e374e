// The whole-file reader: every failure named, a FIFO or device never read, no more than the cap.
#include "io/whole_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/file_bytes.h"
#include "support/run_program.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace kestrune {
namespace {

namespace fs = std::filesystem;

class WholeFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = testing::MakeTemporaryFolder("kestrune-whole-");
    ASSERT_FALSE(folder_.empty());
  }
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(folder_ / "locked", fs::perms::owner_all, ignored);
    fs::remove_all(folder_, ignored);
  }
  std::string Path(const std::string& name) const { return (folder_ / name).string(); }

  fs::path folder_;
};

TEST_F(WholeFileTest, ReadsUpToTheCap) {
  testing::WriteFile(folder_ / "empty.ay", "");
  testing::WriteFile(folder_ / "ten.ay", "0123456789");
  const std::string large(100000, 'x');  // more than the first buffer and a doubling of it
  testing::WriteFile(folder_ / "large.ay", large);
  const struct {
    std::string name;
    std::uint64_t cap;
    WholeFileProblem problem;
    std::string bytes;
  } cases[] = {
      {"empty.ay", 0, WholeFileProblem::kNone, ""},
      {"ten.ay", 10, WholeFileProblem::kNone, "0123456789"},  // exactly the cap
      {"ten.ay", 9, WholeFileProblem::kTooLarge, ""},         // one byte more
      {"large.ay", 100000, WholeFileProblem::kNone, large},
      {"large.ay", 99999, WholeFileProblem::kTooLarge, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + " cap " + std::to_string(c.cap));
    const WholeFile whole = ReadWholeFile(Path(c.name), c.cap);
    EXPECT_EQ(whole.problem, c.problem);
    EXPECT_EQ(whole.bytes, c.bytes);
    EXPECT_TRUE(whole.system.ok());
  }
}

TEST_F(WholeFileTest, FolderAndMissingFiles) {
  fs::create_directory(folder_ / "folder.ay");
  const WholeFile folder = ReadWholeFile(Path("folder.ay"), 1 << 20);
  EXPECT_EQ(folder.problem, WholeFileProblem::kFolder);
  EXPECT_TRUE(folder.bytes.empty());

  const WholeFile missing = ReadWholeFile(Path("missing.ay"), 1 << 20);
  EXPECT_EQ(missing.problem, WholeFileProblem::kSystem);
  EXPECT_EQ(missing.system.code(), kIoFileNotFound);
  const WholeFile no_folder = ReadWholeFile(Path("nowhere/missing.ay"), 1 << 20);
  EXPECT_EQ(no_folder.problem, WholeFileProblem::kSystem);
  EXPECT_EQ(no_folder.system.code(), kIoInvalidFilename);
#ifndef _WIN32
  EXPECT_EQ(FailureReason(missing.system), std::strerror(ENOENT));
  EXPECT_EQ(FailureReason(no_folder.system), std::strerror(ENOENT));
#endif
}

#ifndef _WIN32
// A FIFO without a writer and a device are told apart from files at once, never read: a read
// would wait for ever on the FIFO and never end on /dev/zero.
TEST_F(WholeFileTest, NoRegularFileIsRead) {
  ASSERT_EQ(::mkfifo(Path("fifo.ay").c_str(), 0600), 0);
  for (const std::string& path :
       {Path("fifo.ay"), std::string("/dev/zero"), std::string("/dev/null")}) {
    SCOPED_TRACE(path);
    const WholeFile whole = ReadWholeFile(path, 1 << 20);
    EXPECT_EQ(whole.problem, WholeFileProblem::kNotRegular);
    EXPECT_TRUE(whole.system.ok());
  }
}

// Files under /proc list a size of 0 and hold more: read to their end, and no further than the
// cap. Reading /proc/self/mem at its start fails with the system's error.
TEST_F(WholeFileTest, ListedSizeIsOnlyAGuess) {
  if (!fs::exists("/proc/self/status")) GTEST_SKIP() << "no /proc on this system";
  const WholeFile status = ReadWholeFile("/proc/self/status", 1 << 20);
  ASSERT_EQ(status.problem, WholeFileProblem::kNone);
  EXPECT_NE(status.bytes.find("Name:"), std::string::npos);
  EXPECT_EQ(ReadWholeFile("/proc/self/status", 16).problem, WholeFileProblem::kTooLarge);

  const WholeFile memory = ReadWholeFile("/proc/self/mem", 1 << 20);
  EXPECT_EQ(memory.problem, WholeFileProblem::kSystem);
  EXPECT_EQ(FailureReason(memory.system), std::strerror(EIO));
}

// A file or folder without read permission: the system's words for the file; a folder is still
// a folder, whether the system opens it (for root) or not.
TEST_F(WholeFileTest, PermissionDenied) {
  testing::WriteFile(folder_ / "secret.ay", "x");
  fs::create_directory(folder_ / "locked");
  fs::permissions(folder_ / "secret.ay", fs::perms::none);
  fs::permissions(folder_ / "locked", fs::perms::none);
  const WholeFile locked = ReadWholeFile(Path("locked"), 1 << 20);
  EXPECT_EQ(locked.problem, WholeFileProblem::kFolder);
  if (::geteuid() == 0) GTEST_SKIP() << "root reads a file without read permission";
  EXPECT_EQ(FailureReason(locked.system), std::strerror(EACCES));
  const WholeFile secret = ReadWholeFile(Path("secret.ay"), 1 << 20);
  EXPECT_EQ(secret.problem, WholeFileProblem::kSystem);
  EXPECT_EQ(secret.system.code(), kIoAccessDenied);
  EXPECT_EQ(FailureReason(secret.system), std::strerror(EACCES));
}
#endif

}  // namespace
}  // namespace kestrune
