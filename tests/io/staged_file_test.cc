// Staged files: put in place only where the placement allows, never through or over a link.
#include "io/staged_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/file_bytes.h"
#include "support/run_program.h"

namespace kestrune {
namespace {

namespace fs = std::filesystem;

// Gives each test a folder of its own. Staged writes the bytes there under a temporary name and
// PlaceAs then gives them their final name in the same folder, so Names shows at each step both
// placed files and temporary ones.
class StagedFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = testing::MakeTemporaryFolder("kestrune-staged-");
    // A fatal failure here skips the test body, which with an empty folder_ would work on names in
    // the current folder.
    ASSERT_FALSE(folder_.empty());
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  std::unique_ptr<StagedFile> Staged(const std::string& name, const std::string& bytes) {
    Result<std::unique_ptr<StagedFile>> file = StagedFile::Write(folder_.string(), name, bytes);
    EXPECT_TRUE(file.ok()) << file.status().message();
    // Null after a failure that the EXPECT above has recorded, so callers assert the pointer
    // before they dereference it.
    return file.ok() ? std::move(file).value() : nullptr;
  }
  Placed PlaceAs(StagedFile& file, const std::string& name, Placement placement) {
    const Result<Placed> placed = file.Place((folder_ / name).string(), placement);
    EXPECT_TRUE(placed.ok()) << placed.status().message();
    // Falling back to kTaken cannot hide an error from a test that expects kTaken: the EXPECT
    // above has already failed it.
    return placed.ok() ? placed.value() : Placed::kTaken;
  }
  std::vector<std::string> Names() const { return testing::FolderNames(folder_); }

  fs::path folder_;
};

TEST_F(StagedFileTest, PlacedOnlyWhereThePlacementAllows) {
  std::unique_ptr<StagedFile> file = Staged("a.bin", "new");
  ASSERT_TRUE(file);
  EXPECT_EQ(Names().size(), 1u);  // the temporary file, under another name
  EXPECT_FALSE(fs::exists(folder_ / "a.bin"));
  EXPECT_EQ(PlaceAs(*file, "a.bin", Placement::kNew), Placed::kNew);
  EXPECT_EQ(testing::ReadFile(folder_ / "a.bin"), "new");
  EXPECT_EQ(Names(), std::vector<std::string>{"a.bin"});

  // A name that exists: kept without replacement, replaced with it.
  file = Staged("a.bin", "newer");
  ASSERT_TRUE(file);
  EXPECT_EQ(PlaceAs(*file, "a.bin", Placement::kNew), Placed::kTaken);
  // Assigning to "file" destroyed the first StagedFile, so finding "new" here also shows that its
  // destructor leaves a placed file alone.
  EXPECT_EQ(testing::ReadFile(folder_ / "a.bin"), "new");
  // A refusal does not use up the staged file: the same object is placed now, with a placement
  // that allows it.
  EXPECT_EQ(PlaceAs(*file, "a.bin", Placement::kReplaceRegular), Placed::kReplaced);
  EXPECT_EQ(testing::ReadFile(folder_ / "a.bin"), "newer");
  EXPECT_EQ(Names(), std::vector<std::string>{"a.bin"});

  // A file that is never placed leaves nothing behind.
  file = Staged("b.bin", "unplaced");
  file.reset();
  EXPECT_EQ(Names(), std::vector<std::string>{"a.bin"});
}

#ifndef _WIN32
TEST_F(StagedFileTest, ALinkIsNeitherFollowedNorReplaced) {
  testing::WriteFile(folder_ / "target", "target");
  fs::create_symlink(folder_ / "target", folder_ / "link.bin");
  // fs::exists follows links and reports a dangling one as absent, so a check made that way would
  // take this name for free, and writing through the link would create "missing".
  fs::create_symlink(folder_ / "missing", folder_ / "dangling.bin");
  for (const Placement placement : {Placement::kNew, Placement::kReplaceRegular}) {
    for (const char* name : {"link.bin", "dangling.bin"}) {
      SCOPED_TRACE(name);
      std::unique_ptr<StagedFile> file = Staged(name, "new");
      ASSERT_TRUE(file);
      EXPECT_EQ(PlaceAs(*file, name, placement), Placed::kTaken);
    }
  }
  EXPECT_EQ(testing::ReadFile(folder_ / "target"), "target");
  EXPECT_FALSE(fs::exists(folder_ / "missing"));
  EXPECT_TRUE(fs::is_symlink(folder_ / "link.bin"));
}

TEST_F(StagedFileTest, AReplacedFileKeepsItsBits) {
  testing::WriteFile(folder_ / "a.bin", "old");
  fs::permissions(folder_ / "a.bin", fs::perms::owner_read | fs::perms::owner_write);
  std::unique_ptr<StagedFile> file = Staged("a.bin", "new");
  ASSERT_TRUE(file);
  EXPECT_EQ(PlaceAs(*file, "a.bin", Placement::kReplaceRegular), Placed::kReplaced);
  // Another file put under the name would bring its own permission bits along, so the 0600 of the
  // old file has to be carried over to the new one.
  EXPECT_EQ(fs::status(folder_ / "a.bin").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
}
#endif

// The temporary name stays within 255 bytes for the longest names.
TEST_F(StagedFileTest, TheLongestNames) {
  // A name of 255 bytes leaves no room for an addition, so the temporary name cannot simply be the
  // full name with something appended; the final name must still come out whole.
  for (const std::size_t length : {244u, 251u, 255u}) {
    SCOPED_TRACE(length);
    const std::string name(length, 'n');
    std::unique_ptr<StagedFile> file = Staged(name, "x");
    ASSERT_TRUE(file);
    EXPECT_EQ(PlaceAs(*file, name, Placement::kNew), Placed::kNew);
    EXPECT_EQ(testing::ReadFile(folder_ / name), "x");
  }
}

#ifndef _WIN32
// What the interrupt handler calls: every temporary file that is not placed goes. (On Windows
// the call holds its lock for the rest of the process, which is ending.)
TEST_F(StagedFileTest, AnInterruptedRunLeavesNoTemporaryFile) {
  std::unique_ptr<StagedFile> placed = Staged("a.bin", "a");
  std::unique_ptr<StagedFile> first = Staged("b.bin", "b");
  std::unique_ptr<StagedFile> second = Staged("c.bin", "c");
  ASSERT_TRUE(placed && first && second);
  EXPECT_EQ(PlaceAs(*placed, "a.bin", Placement::kNew), Placed::kNew);
  // The placed a.bin and the temporary files of "first" and "second".
  EXPECT_EQ(Names().size(), 3u);
  // The call gets no argument, so the pending files must be known outside these objects. "first"
  // and "second" are still alive here, and their destructors run later, when their files are
  // already gone.
  RemoveStagedFiles();
  EXPECT_EQ(Names(), std::vector<std::string>{"a.bin"});
}
#endif

}  // namespace
}  // namespace kestrune
