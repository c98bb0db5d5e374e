#include "unpack/unpack_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "io/file_access.h"
#include "support/file_bytes.h"
#include "support/run_program.h"

namespace kestrune {
namespace {

TEST(UnpackFolderTest, PlainFileNames) {
  for (const char* name : {"song00-block0-8000.bin", "tune.ini", "a", "x_y.Z", ".hidden"}) {
    EXPECT_TRUE(IsPlainFileName(name)) << name;
  }
  // Refused are the empty name, the two dot names, both separators, the colon of a Windows drive,
  // control characters and bytes beyond ASCII. With a separator or "..", a write could land
  // outside the chosen folder.
  for (const char* name : {"", ".", "..", "a/b", "a\\b", "C:x", "tab\there", "caf\xC3\xA9"}) {
    EXPECT_FALSE(IsPlainFileName(name)) << name;
  }
  // 255 bytes is the longest name accepted.
  EXPECT_TRUE(IsPlainFileName(std::string(255, 'a')));
  EXPECT_FALSE(IsPlainFileName(std::string(256, 'a')));
}

// A slash is added only where the folder does not end in one, so "/" stays the root. Both the
// empty folder and "." give the bare name.
TEST(UnpackFolderTest, JoinFolder) {
  EXPECT_EQ(JoinFolder("", "a.bin"), "a.bin");
  EXPECT_EQ(JoinFolder(".", "a.bin"), "a.bin");
  EXPECT_EQ(JoinFolder("tune", "a.bin"), "tune/a.bin");
  EXPECT_EQ(JoinFolder("tune/", "a.bin"), "tune/a.bin");
  EXPECT_EQ(JoinFolder("/", "a.bin"), "/a.bin");
}

// What Look finds at `name`, which must be one that can be looked at.
EntryState Looked(UnpackFolder& folder, std::string_view name) {
  const Result<EntryState> state = folder.Look(name);
  EXPECT_TRUE(state.ok()) << name << ": " << state.status().message();
  // After a failed look there is no value to take; kAbsent lets the calling test go on, with the
  // failure already recorded above.
  return state.ok() ? state.value() : EntryState::kAbsent;
}

UnpackPlan TwoBlocks() {
  UnpackPlan plan;
  plan.script = "script";
  // The bytes are views, not copies; string literals last for the whole program, so the plan may
  // be returned and kept.
  plan.blockFiles = {{"one.bin", "1"}, {"two.bin", "22"}};
  return plan;
}

TEST(UnpackFolderTest, FilesThatBlockTheWriting) {
  MemoryUnpackFolder folder;
  EXPECT_TRUE(BlockingFiles(TwoBlocks(), "t.ini", folder, false).empty());
  folder.files()["two.bin"] = "old";
  folder.files()["t.ini"] = "old";
  folder.PutOther("one.bin");
  // The lines follow the order of writing, block files as the plan lists them and then the script.
  // Force removes the lines of regular files only, which is why one.bin is still listed in the
  // next check.
  EXPECT_EQ(BlockingFiles(TwoBlocks(), "t.ini", folder, false),
            (std::vector<std::string>{"one.bin exists and is no plain file; it is never replaced",
                                      "two.bin exists; --force replaces it",
                                      "t.ini exists; --force replaces it"}));
  EXPECT_EQ(
      BlockingFiles(TwoBlocks(), "t.ini", folder, true),
      (std::vector<std::string>{"one.bin exists and is no plain file; it is never replaced"}));
  // A name that cannot be looked at ends the list, with the reason.
  folder.FailLookOf("two.bin");
  EXPECT_EQ(BlockingFiles(TwoBlocks(), "t.ini", folder, false),
            (std::vector<std::string>{"one.bin exists and is no plain file; it is never replaced",
                                      "cannot look at two.bin: File access denied."}));
}

using FileMap = std::map<std::string, std::string, std::less<>>;

TEST(UnpackFolderTest, WritesTheBlocksThenTheScript) {
  MemoryUnpackFolder folder;
  UnpackWriting writing = WriteUnpacked(TwoBlocks(), "t.ini", folder, false);
  ASSERT_TRUE(writing.ok());
  EXPECT_TRUE(writing.replaced.empty());
  EXPECT_EQ(folder.files(), (FileMap{{"one.bin", "1"}, {"two.bin", "22"}, {"t.ini", "script"}}));
  EXPECT_TRUE(folder.staged().empty());

  // With force, plain files are replaced, and each one is named.
  folder.files()["two.bin"] = "old";
  folder.files().erase("one.bin");
  writing = WriteUnpacked(TwoBlocks(), "t.ini", folder, true);
  ASSERT_TRUE(writing.ok());
  EXPECT_EQ(writing.replaced, (std::vector<std::string>{"two.bin", "t.ini"}));
  EXPECT_EQ(folder.files(), (FileMap{{"one.bin", "1"}, {"two.bin", "22"}, {"t.ini", "script"}}));
}

// --verify takes the build in memory for the build of the folder only when the folder holds the
// plan's files byte for byte: any other content, of the same size or not, and any missing file
// are found.
TEST(UnpackFolderTest, HoldsThePlanOnlyByteForByte) {
  MemoryUnpackFolder folder;
  ASSERT_TRUE(WriteUnpacked(TwoBlocks(), "t.ini", folder, false).ok());
  EXPECT_TRUE(HoldsPlan(folder, "t.ini", folder.BlockFiles(), TwoBlocks()));
  const struct {
    const char* name;
    const char* content;  // nullptr: the file is removed
  } changes[] = {
      {"one.bin", "9"},     {"two.bin", "2"},   {"two.bin", "222"},   {"two.bin", "23"},
      {"t.ini", "scripT"},  {"t.ini", "scrip"}, {"t.ini", "scripts"}, {"t.ini", ""},
      {"one.bin", nullptr}, {"t.ini", nullptr},
  };
  for (const auto& change : changes) {
    SCOPED_TRACE(std::string(change.name) + " -> " + (change.content ? change.content : "none"));
    MemoryUnpackFolder changed = folder;
    if (change.content != nullptr) {
      changed.files()[change.name] = change.content;
    } else {
      changed.files().erase(change.name);
    }
    EXPECT_FALSE(HoldsPlan(changed, "t.ini", changed.BlockFiles(), TwoBlocks()));
  }
  // A script longer than one read of the comparison is compared whole.
  UnpackPlan long_script = TwoBlocks();
  long_script.script = std::string(10000, 'x');
  ASSERT_TRUE(WriteUnpacked(long_script, "t.ini", folder, true).ok());
  EXPECT_TRUE(HoldsPlan(folder, "t.ini", folder.BlockFiles(), long_script));
  folder.files()["t.ini"][9999] = 'y';
  EXPECT_FALSE(HoldsPlan(folder, "t.ini", folder.BlockFiles(), long_script));
}

// A write that fails, of any file, replaces nothing and leaves nothing of the run behind: every
// file is written before any is put in place.
TEST(UnpackFolderTest, AFailedWriteReplacesNothing) {
  for (const char* failing : {"one.bin", "two.bin", "t.ini"}) {
    SCOPED_TRACE(failing);
    MemoryUnpackFolder folder;
    folder.files()["one.bin"] = "old";
    folder.files()["t.ini"] = "old script";
    folder.FailWriteOf(failing);
    const UnpackWriting writing = WriteUnpacked(TwoBlocks(), "t.ini", folder, true);
    EXPECT_FALSE(writing.ok());
    EXPECT_EQ(writing.failure.message(), "Disk full");
    EXPECT_EQ(writing.failedName, failing);
    EXPECT_TRUE(writing.replaced.empty());
    EXPECT_EQ(folder.files(), (FileMap{{"one.bin", "old"}, {"t.ini", "old script"}}));
    EXPECT_TRUE(folder.staged().empty());
  }
}

// A folder on disk in which something takes a name of the run after BlockingFiles looked and
// before the file is put in place: what another run or a person might do at that moment.
class RacedFolder : public DiskUnpackFolder {
 public:
  RacedFolder(std::string path, std::string raced, std::function<void(const std::string&)> race)
      : DiskUnpackFolder(std::move(path)), raced_(std::move(raced)), race_(std::move(race)) {}
  Result<Placed> Place(std::string_view name, Placement placement) override {
    if (name == raced_) race_(JoinFolder(this->path(), name));
    return DiskUnpackFolder::Place(name, placement);
  }

 private:
  std::string raced_;
  std::function<void(const std::string&)> race_;
};

std::vector<std::string> FolderEntries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(UnpackFolderTest, ANameTakenDuringTheRunIsNeitherFollowedNorReplaced) {
  const std::filesystem::path root = testing::MakeTemporaryFolder("unpack-race");
  ASSERT_FALSE(root.empty());
  struct Case {
    const char* label;
    const char* raced;  // the name taken
    bool link;          // by a link to a file outside the folder, else by a plain file
    bool force;
    std::vector<std::string> left;  // what the folder holds afterwards
  };
  const std::vector<Case> cases = {
      {"a second run's script", "t.ini", false, false, {"t.ini"}},
      {"a second run's block", "two.bin", false, false, {"two.bin"}},
#ifndef _WIN32
      {"a link under a block's name", "two.bin", true, false, {"two.bin"}},
      {"a link under the script's name, with --force", "t.ini", true, true, {"t.ini"}},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::filesystem::path folder = root / "out";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory(folder);
    testing::WriteFile(root / "outside", "outside");
    RacedFolder raced(folder.string(), c.raced, [&](const std::string& path) {
      if (c.link) {
        std::filesystem::create_symlink(root / "outside", path);
      } else {
        testing::WriteFile(path, "theirs");
      }
    });
    ASSERT_TRUE(BlockingFiles(TwoBlocks(), "t.ini", raced, c.force).empty());
    const UnpackWriting writing = WriteUnpacked(TwoBlocks(), "t.ini", raced, c.force);
    EXPECT_EQ(testing::ReadFile(root / "outside"), "outside");  // never written through
    EXPECT_EQ(FolderEntries(folder), c.left);                   // no temporary file either
    // The run stops at the name, and takes back the files it had put in place.
    EXPECT_FALSE(writing.ok());
    EXPECT_TRUE(writing.failure.ok());
    EXPECT_EQ(writing.failedName, c.raced);
    EXPECT_EQ(writing.taken,
              JoinFolder(folder.string(), c.raced) +
                  (c.link ? " came into being during the run and is no plain file; it is never "
                            "replaced"
                          : " came into being during the run; --force replaces it"));
    if (c.link) {
      EXPECT_TRUE(std::filesystem::is_symlink(folder / c.raced));
    } else {
      EXPECT_EQ(testing::ReadFile(folder / c.raced), "theirs");
    }
  }
  std::filesystem::remove_all(root);
}

TEST(UnpackFolderTest, OnDisk) {
  const std::filesystem::path root = testing::MakeTemporaryFolder("unpack-folder");
  ASSERT_FALSE(root.empty());
  const std::string path = (root / "tune").string();
  DiskUnpackFolder folder(path);
  EXPECT_TRUE(folder.Inspect().ok());  // not there yet, which Prepare mends
  EXPECT_EQ(Looked(folder, "a.bin"), EntryState::kAbsent);
  ASSERT_TRUE(folder.Prepare().ok());
  EXPECT_TRUE(std::filesystem::is_directory(path));
  ASSERT_TRUE(folder.Stage("a.bin", "bytes").ok());
  ASSERT_TRUE(folder.Place("a.bin", Placement::kNew).ok());
  EXPECT_EQ(testing::ReadFile(root / "tune" / "a.bin"), "bytes");
  EXPECT_TRUE(folder.Inspect().ok());
  EXPECT_EQ(Looked(folder, "a.bin"), EntryState::kRegularFile);
  std::filesystem::create_directory(root / "tune" / "dir.bin");
  EXPECT_EQ(Looked(folder, "dir.bin"), EntryState::kOther);
  int entries = 2;
#ifndef _WIN32
  std::filesystem::create_symlink("a.bin", root / "tune" / "link.bin");
  EXPECT_EQ(Looked(folder, "link.bin"), EntryState::kOther);
  std::filesystem::create_symlink("nowhere", root / "tune" / "dangling.bin");
  EXPECT_EQ(Looked(folder, "dangling.bin"), EntryState::kOther);
  entries += 2;
#endif
  // Nothing but the files themselves: no temporary file is left.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root / "tune"),
                          std::filesystem::directory_iterator()),
            entries);
  {
    // Closed again at the end of the block, so that Windows lets the folder go at the end.
    Result<std::unique_ptr<ByteSource>> script = folder.OpenScript("a.bin");
    ASSERT_TRUE(script.ok());
    Result<std::uint64_t> size = folder.BlockFiles().Measure("a.bin");
    ASSERT_TRUE(size.ok());
    EXPECT_EQ(size.value(), 5u);
  }

  // What WriteUnpacked wrote is what the folder holds, until a file changes.
  ASSERT_TRUE(WriteUnpacked(TwoBlocks(), "t.ini", folder, false).ok());
  EXPECT_TRUE(HoldsPlan(folder, "t.ini", folder.BlockFiles(), TwoBlocks()));
  testing::WriteFile(root / "tune" / "two.bin", "23");
  EXPECT_FALSE(HoldsPlan(folder, "t.ini", folder.BlockFiles(), TwoBlocks()));

  // A folder made by Prepare goes again with Abandon while it is empty, and only then.
  DiskUnpackFolder fresh((root / "fresh").string());
  ASSERT_TRUE(fresh.Prepare().ok());
  fresh.Abandon();
  EXPECT_FALSE(std::filesystem::exists(root / "fresh"));
  fresh.Abandon();
  DiskUnpackFolder kept(path);
  ASSERT_TRUE(kept.Prepare().ok());  // it exists: not made here
  kept.Abandon();
  EXPECT_TRUE(std::filesystem::exists(path));

  testing::WriteFile(root / "file", "x");
  DiskUnpackFolder taken((root / "file").string());
  EXPECT_EQ(FailureReason(taken.Inspect()), "it exists and is no folder");
  EXPECT_EQ(FailureReason(taken.Prepare()), "it exists and is no folder");
  DiskUnpackFolder orphan((root / "no" / "such").string());
  EXPECT_TRUE(orphan.Inspect().ok());
  EXPECT_FALSE(orphan.Prepare().ok());
#ifndef _WIN32
  // The system's own words, not the failure's message ("Invalid filename").
  EXPECT_EQ(FailureReason(orphan.Prepare()), "No such file or directory");
  std::filesystem::create_symlink("loop", root / "loop");
  for (const std::filesystem::path& looped : {root / "loop", root / "loop" / "deeper"}) {
    SCOPED_TRACE(looped.string());
    DiskUnpackFolder folder_in_loop(looped.string());
    EXPECT_EQ(FailureReason(folder_in_loop.Inspect()), "Too many levels of symbolic links");
    EXPECT_EQ(FailureReason(folder_in_loop.Prepare()), "Too many levels of symbolic links");
    const Result<EntryState> state = folder_in_loop.Look("a.bin");
    ASSERT_FALSE(state.ok());
    EXPECT_EQ(FailureReason(state.status()), "Too many levels of symbolic links");
  }
#endif
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace kestrune
