// kestrune-fix end to end: what it writes where (-o, --in-place, --dry-run), what it never
// touches, its reports, its JSON and its exit statuses.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "check/inspect/inspection.h"
#include "fix/replace_file.h"
#include "fix_files.h"
#include "support/json_value.h"
#include "support/run_program.h"

namespace kestrune::fix {
namespace {

namespace fs = std::filesystem;
using testing::CraftedFile;
using testing::CraftedLayout;
using testing::LayOutFile;
using testing::StepperFile;

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ZeroLengthFile() {
  CraftedFile file = StepperFile();
  file.songs[0].data.songLength = 0;
  return LayOutFile(file, CraftedLayout::kRecordsTextsData);
}

std::string GoodFile() { return LayOutFile(StepperFile(), CraftedLayout::kRecordsTextsData); }

std::string UnmendableFile() {
  CraftedFile file = StepperFile();
  file.author = "a\rb";
  return LayOutFile(file, CraftedLayout::kRecordsTextsData);
}

// A song of length 0 whose code writes the AY's data port (#BFFD) before it ever selects a
// register at #FFFD: what libgme does with it depends on the register number it left unset.
std::string DataPortFirstFile() {
  CraftedFile file;
  file.author = "x";
  testing::CraftedSong song;
  song.name = "x";
  song.data.songLength = 0;
  song.points = SongPoints{0x7FF0, 0x8000, 0x8000};
  // LD BC,#BFFD; LD A,15; OUT (C),A; RET
  song.blocks.push_back({0x8000, std::string("\x01\xFD\xBF\x3E\x0F\xED\x79\xC9", 8)});
  file.songs.push_back(song);
  return LayOutFile(file, CraftedLayout::kRecordsTextsData);
}

// The text report of the file `name` after its name: its own line and the indented ones after.
std::string ReportOf(const std::string& output, const std::string& name) {
  const std::string text = "\n" + output;
  std::size_t start = text.find("\n" + name + ": ");
  if (start == std::string::npos) return "";
  start += 1 + name.size();
  std::size_t end = text.find('\n', start);
  while (end != std::string::npos && text.compare(end + 1, 2, "  ") == 0) {
    end = text.find('\n', end + 1);
  }
  return text.substr(start, end == std::string::npos ? end : end - start);
}

class FixCli : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = kestrune::testing::MakeTemporaryFolder("kestrune-fix-cli"); }
  void TearDown() override { fs::remove_all(dir_); }

  kestrune::testing::ProgramRun Fix(const std::vector<std::string>& arguments) {
    return kestrune::testing::RunProgram(KESTRUNE_FIX_BINARY, arguments, dir_);
  }

  bool HasFinding(const fs::path& path, std::string_view code) {
    const std::string bytes = ReadBytes(path);
    const check::Inspection inspection = check::Inspect(bytes);
    for (const check::Finding& finding : inspection.findings) {
      if (finding.rule().code == code) return true;
    }
    return false;
  }

  fs::path dir_;
};

TEST_F(FixCli, DryRunSaysWhatWouldChangeAndWritesNothing) {
  WriteBytes(dir_ / "tune.ay", ZeroLengthFile());
  const auto run = Fix({"--dry-run", "tune.ay"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_NE(run.output.find("tune.ay: would be mended\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("song 0: songlength 0:00 (0 frames)"), std::string::npos);
  EXPECT_NE(run.output.find("proof    song 0: 9,000 frames the same (input as libgme loads it)"),
            std::string::npos);
  // Where libgme is built in, it plays the first seconds of both files too.
  EXPECT_EQ(run.output.find("; libgme: the first 3 s the same\n") != std::string::npos,
            KESTRUNE_FIX_HAS_GME == 1)
      << run.output;
  EXPECT_EQ(ReadBytes(dir_ / "tune.ay"), ZeroLengthFile());
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(FixCli, OutputGetsTheMendedFileOrACopyAndReplacesNothing) {
  WriteBytes(dir_ / "zero.ay", ZeroLengthFile());
  WriteBytes(dir_ / "good.ay", GoodFile());
  EXPECT_EQ(Fix({"zero.ay", "-o", "mended.ay"}).exit_status, 0);
  EXPECT_TRUE(HasFinding(dir_ / "zero.ay", "zero-length"));
  EXPECT_FALSE(HasFinding(dir_ / "mended.ay", "zero-length"));
  // kestrune-unpack says the mended file without --lossy, and builds it again equivalent.
  const auto unpacked = kestrune::testing::RunProgram(
      KESTRUNE_UNPACK_BINARY, {"mended.ay", "--verify", "-o", "unpacked"}, dir_);
  EXPECT_EQ(unpacked.exit_status, 0) << unpacked.output;
  EXPECT_NE(unpacked.output.find("identical"), std::string::npos) << unpacked.output;
  EXPECT_EQ(Fix({"good.ay", "-o", "copy.ay"}).exit_status, 0);
  EXPECT_EQ(ReadBytes(dir_ / "copy.ay"), GoodFile());
  // An output that exists is not replaced.
  const auto again = Fix({"zero.ay", "-o", "copy.ay"});
  EXPECT_EQ(again.exit_status, 1);
  EXPECT_NE(again.output.find("exists already"), std::string::npos) << again.output;
  EXPECT_EQ(ReadBytes(dir_ / "copy.ay"), GoodFile());
  // Several inputs go into a folder, which must exist.
  EXPECT_EQ(Fix({"zero.ay", "good.ay", "-o", "nowhere"}).exit_status, 2);
  fs::create_directory(dir_ / "out");
  const auto both = Fix({"zero.ay", "good.ay", "-o", "out"});
  EXPECT_EQ(both.exit_status, 0);
  EXPECT_NE(both.output.find("2 files: 1 mended, 1 with nothing to mend, 0 not mended, 0 with "
                             "something left; 1 songs proved the same\n"),
            std::string::npos)
      << both.output;
  EXPECT_FALSE(HasFinding(dir_ / "out" / "zero.ay", "zero-length"));
  EXPECT_EQ(ReadBytes(dir_ / "out" / "good.ay"), GoodFile());
}

TEST_F(FixCli, OutputMirrorsTheWalkedTreeAndFollowsNoLink) {
  for (const std::string sub : {"a", "b", "c/d"}) {
    fs::create_directories(dir_ / "tunes" / sub);
    WriteBytes(dir_ / "tunes" / sub / "x.ay", ZeroLengthFile());
  }
  WriteBytes(dir_ / "tunes" / "good.ay", GoodFile());
  fs::create_directory(dir_ / "out");
  const auto run = Fix({"tunes/", "-o", "out"});
  EXPECT_EQ(run.exit_status, 0) << run.output;
  for (const std::string sub : {"a", "b", "c/d"}) {
    EXPECT_FALSE(HasFinding(dir_ / "out" / sub / "x.ay", "zero-length")) << sub;
  }
  EXPECT_EQ(ReadBytes(dir_ / "out" / "good.ay"), GoodFile());
  // A folder of the tree that a link takes under -o's folder is not followed.
  fs::create_directories(dir_ / "out2");
  fs::create_directory(dir_ / "elsewhere");
  fs::create_directory_symlink(dir_ / "elsewhere", dir_ / "out2" / "a");
  const auto linked = Fix({"tunes", "-o", "out2"});
  EXPECT_EQ(linked.exit_status, 1);
  EXPECT_NE(linked.output.find("out2/a/x.ay: a is taken by a link or a file, and is not followed"),
            std::string::npos)
      << linked.output;
  EXPECT_TRUE(fs::is_empty(dir_ / "elsewhere"));
  EXPECT_FALSE(HasFinding(dir_ / "out2" / "b" / "x.ay", "zero-length"));
}

TEST_F(FixCli, InPlaceKeepsTheOriginalAndRewritesOnlyWhatItMends) {
  WriteBytes(dir_ / "zero.ay", ZeroLengthFile());
  WriteBytes(dir_ / "good.ay", GoodFile());
  fs::permissions(dir_ / "zero.ay", fs::perms(0640));
  struct stat good_before {};
  ASSERT_EQ(stat((dir_ / "good.ay").c_str(), &good_before), 0);
  const auto run = Fix({"--in-place", "zero.ay", "good.ay"});
  EXPECT_EQ(run.exit_status, 0) << run.output;
  EXPECT_FALSE(HasFinding(dir_ / "zero.ay", "zero-length"));
  EXPECT_EQ(ReadBytes(dir_ / "zero.ay.orig"), ZeroLengthFile());
  EXPECT_EQ(fs::status(dir_ / "zero.ay").permissions() & fs::perms::all, fs::perms(0640));
  struct stat good_after {};
  ASSERT_EQ(stat((dir_ / "good.ay").c_str(), &good_after), 0);
  EXPECT_EQ(good_after.st_ino, good_before.st_ino);
  EXPECT_FALSE(fs::exists(dir_ / "good.ay.orig"));
  // A backup that exists is not replaced, and the file is then left as it is.
  WriteBytes(dir_ / "again.ay", ZeroLengthFile());
  WriteBytes(dir_ / "again.ay.orig", "mine");
  EXPECT_EQ(Fix({"--in-place", "again.ay"}).exit_status, 1);
  EXPECT_EQ(ReadBytes(dir_ / "again.ay"), ZeroLengthFile());
  EXPECT_EQ(ReadBytes(dir_ / "again.ay.orig"), "mine");
  EXPECT_EQ(Fix({"--in-place", "--no-backup", "again.ay"}).exit_status, 0);
  EXPECT_FALSE(HasFinding(dir_ / "again.ay", "zero-length"));
  for (const auto& entry : fs::directory_iterator(dir_)) {
    EXPECT_EQ(entry.path().filename().string().find(".kestrune-fix-"), std::string::npos);
  }
}

TEST_F(FixCli, InPlaceNeverFollowsALink) {
  WriteBytes(dir_ / "target.ay", ZeroLengthFile());
  fs::create_symlink("target.ay", dir_ / "link.ay");
  const auto run = Fix({"--in-place", "link.ay"});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_NE(run.output.find("symbolic link"), std::string::npos) << run.output;
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.ay"));
  EXPECT_EQ(ReadBytes(dir_ / "target.ay"), ZeroLengthFile());
  EXPECT_FALSE(fs::exists(dir_ / "link.ay.orig"));
}

TEST_F(FixCli, AFileThatChangedSinceItWasReadIsNotReplaced) {
  WriteBytes(dir_ / "tune.ay", "what is there now");
  const auto failure = ReplaceFile((dir_ / "tune.ay").string(), "what was mended", "mended",
                                   (dir_ / "tune.ay.orig").string());
  ASSERT_TRUE(failure);
  EXPECT_NE(failure->find("changed"), std::string::npos) << *failure;
  EXPECT_EQ(ReadBytes(dir_ / "tune.ay"), "what is there now");
  EXPECT_FALSE(fs::exists(dir_ / "tune.ay.orig"));
  EXPECT_FALSE(ReplaceFile((dir_ / "tune.ay").string(), "what is there now", "mended", ""));
  EXPECT_EQ(ReadBytes(dir_ / "tune.ay"), "mended");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

// A file system without a rename that never replaces, or without hard links too (FAT, some
// network shares): the file is put in place all the same, and still nothing is replaced.
TEST_F(FixCli, WithoutHardLinksFilesArePutInPlaceAndStillReplaceNothing) {
  PlaceCalls no_rename = SystemPlaceCalls();
  no_rename.renameNoReplace = [](const char*, const char*) {
    errno = EINVAL;
    return -1;
  };
  PlaceCalls no_link = no_rename;
  no_link.link = [](const char*, const char*) {
    errno = EPERM;
    return -1;
  };
  // Something takes the name between the look and the copy: a link, which is not followed.
  PlaceCalls taken = no_link;
  taken.link = [](const char*, const char* to) {
    ::symlink("taken-target", to);
    errno = EPERM;
    return -1;
  };
  const mode_t mask = ::umask(0);
  ::umask(mask);
  const auto new_file_bits = static_cast<fs::perms>(0644 & ~mask);
  const auto only_file = [&](const std::string& name) {
    for (const auto& entry : fs::directory_iterator(dir_)) {
      if (entry.path().filename() != name) return false;
    }
    return true;
  };
  for (const PlaceCalls* calls : {&no_rename, &no_link}) {
    EXPECT_FALSE(WriteNewFile((dir_ / "new.ay").string(), "bytes", *calls));
    EXPECT_EQ(ReadBytes(dir_ / "new.ay"), "bytes");
    EXPECT_EQ(fs::status(dir_ / "new.ay").permissions() & fs::perms::all, new_file_bits);
    const auto again = WriteNewFile((dir_ / "new.ay").string(), "other", *calls);
    ASSERT_TRUE(again);
    EXPECT_NE(again->find("exists already"), std::string::npos) << *again;
    EXPECT_EQ(ReadBytes(dir_ / "new.ay"), "bytes");
    EXPECT_TRUE(only_file("new.ay"));
    fs::remove(dir_ / "new.ay");
  }
  const auto raced = WriteNewFile((dir_ / "new.ay").string(), "bytes", taken);
  ASSERT_TRUE(raced);
  EXPECT_NE(raced->find("exists already"), std::string::npos) << *raced;
  EXPECT_TRUE(fs::is_symlink(dir_ / "new.ay"));
  EXPECT_FALSE(fs::exists(dir_ / "taken-target"));
  EXPECT_TRUE(only_file("new.ay"));
  fs::remove(dir_ / "new.ay");
  // In place, the backup is a copy of the original where it cannot be a link.
  WriteBytes(dir_ / "tune.ay", "original");
  EXPECT_FALSE(ReplaceFile((dir_ / "tune.ay").string(), "original", "mended",
                           (dir_ / "tune.ay.orig").string(), no_link));
  EXPECT_EQ(ReadBytes(dir_ / "tune.ay"), "mended");
  EXPECT_EQ(ReadBytes(dir_ / "tune.ay.orig"), "original");
}

// SIGTERM while a temporary file exists waits until the file is in place: a child process that
// is sent it at that moment (by the placement calls, which run while the temporary file stands)
// ends by it afterwards, with the file whole and no temporary file left behind.
TEST_F(FixCli, SigtermWaitsWhileATemporaryFileExists) {
  PlaceCalls signalled = SystemPlaceCalls();
  signalled.renameNoReplace = [](const char* from, const char* to) {
    ::kill(::getpid(), SIGTERM);
    return SystemPlaceCalls().renameNoReplace(from, to);
  };
  signalled.link = [](const char* from, const char* to) {
    ::kill(::getpid(), SIGTERM);
    return SystemPlaceCalls().link(from, to);
  };
  const auto in_child = [](const std::function<void()>& work) {
    const pid_t child = ::fork();
    if (child == 0) {
      work();
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
  };
  const std::string big(1 << 20, 'm');
  int status = in_child([&] { WriteNewFile((dir_ / "new.ay").string(), big, signalled); });
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_EQ(ReadBytes(dir_ / "new.ay"), big);
  WriteBytes(dir_ / "tune.ay", "original");
  status = in_child([&] {
    ReplaceFile((dir_ / "tune.ay").string(), "original", big, (dir_ / "tune.ay.orig").string(),
                signalled);
  });
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_EQ(ReadBytes(dir_ / "tune.ay"), big);
  EXPECT_EQ(ReadBytes(dir_ / "tune.ay.orig"), "original");
  // A failed placement (the backup's name is taken) removes the temporary file before it ends.
  WriteBytes(dir_ / "other.ay", "original");
  WriteBytes(dir_ / "other.ay.orig", "mine");
  status = in_child([&] {
    ReplaceFile((dir_ / "other.ay").string(), "original", big, (dir_ / "other.ay.orig").string(),
                signalled);
  });
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_EQ(ReadBytes(dir_ / "other.ay"), "original");
  EXPECT_EQ(ReadBytes(dir_ / "other.ay.orig"), "mine");
  for (const auto& entry : fs::directory_iterator(dir_)) {
    EXPECT_EQ(entry.path().filename().string().find(".kestrune-fix-"), std::string::npos)
        << entry.path();
  }
}

TEST_F(FixCli, AFileThatCannotBeMendedIsLeftAndTheRunFails) {
  WriteBytes(dir_ / "cr.ay", UnmendableFile());
  const auto run = Fix({"--in-place", "cr.ay"});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_NE(run.output.find("cr.ay: not mended\n  left     file author: "), std::string::npos)
      << run.output;
  EXPECT_EQ(ReadBytes(dir_ / "cr.ay"), UnmendableFile());
  // A block under the start-up code is left, and the rest of the file needs nothing.
  WriteBytes(dir_ / "stub.ay", LayOutFile(kestrune::testing::StepperWithBlock(0x0038, 2),
                                          CraftedLayout::kRecordsTextsData));
  const auto both = Fix({"--dry-run", "cr.ay", "stub.ay"});
  EXPECT_EQ(both.exit_status, 1);
  EXPECT_NE(both.output.find("stub.ay: left as it is\n  left     song 0 block 1: "
                             "block-under-player-stub: "),
            std::string::npos)
      << both.output;
  EXPECT_NE(both.output.find("2 files: 0 would be mended, 1 with nothing to mend, 1 not mended, 1 "
                             "with something left; 0 songs proved the same\n"),
            std::string::npos)
      << both.output;
  EXPECT_EQ(Fix({"--in-place", "--texts", "ascii", "cr.ay"}).exit_status, 0);
  EXPECT_EQ(ReadAyFile(ReadBytes(dir_ / "cr.ay")).file->author.bytes, "ab");
}

TEST_F(FixCli, JsonGivesEachFileItsChangesProofsAndWhatWasLeft) {
  fs::create_directory(dir_ / "tunes");
  WriteBytes(dir_ / "tunes" / "a.ay", ZeroLengthFile());
  WriteBytes(dir_ / "tunes" / "b.ay", UnmendableFile());
  const auto run = Fix({"--json", "--dry-run", "tunes"});
  EXPECT_EQ(run.exit_status, 1);
  std::vector<kestrune::testing::JsonValue> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = run.output.find('\n', start)) != std::string::npos;
       start = end + 1) {
    auto value = kestrune::testing::ParseJson(run.output.substr(start, end - start));
    ASSERT_TRUE(value) << run.output;
    lines.push_back(*value);
  }
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].Find("outcome")->Bytes(), "would be mended");
  const auto& proof = lines[0].Find("proofs")->array.at(0);
  EXPECT_TRUE(proof.Find("same")->boolean);
  EXPECT_EQ(proof.Find("frames")->number, 9000);
  EXPECT_EQ(lines[0].Find("lengths")->array.at(0).Find("frames")->number, 23);
  EXPECT_FALSE(lines[0].Find("changes")->array.empty());
  EXPECT_EQ(lines[1].Find("outcome")->Bytes(), "not mended");
  EXPECT_EQ(lines[1].Find("left")->array.at(0).Find("where")->Bytes(), "file author");
  // -q leaves out the files that need nothing, in JSON too.
  WriteBytes(dir_ / "tunes" / "c.ay", GoodFile());
  const auto quiet = Fix({"--json", "-q", "--dry-run", "tunes"});
  EXPECT_EQ(std::count(quiet.output.begin(), quiet.output.end(), '\n'), 2) << quiet.output;
  EXPECT_EQ(quiet.output.find("c.ay"), std::string::npos);
}

// The emulation of each file is a fresh run of the program: libgme 0.6.3 reads memory it never
// set, and in copies of the parent the crafted song crashed it (its assertion in
// Ay_Apu::write_data_) once the parent had read other files.
TEST_F(FixCli, AFilesProofIsTheSameWhateverTheRunHolds) {
  WriteBytes(dir_ / "z.ay", DataPortFirstFile());
  const std::string alone = ReportOf(Fix({"--dry-run", "z.ay"}).output, "z.ay");
  ASSERT_NE(alone.find(": would be mended\n"), std::string::npos) << alone;
  ASSERT_NE(alone.find("\n  proof    song 0: "), std::string::npos) << alone;
  fs::create_directory(dir_ / "many");
  for (const std::string name : {"a.ay", "b.ay", "zz.ay"}) {
    fs::copy_file(dir_ / "z.ay", dir_ / "many" / name);
  }
  const fs::path samples = KESTRUNE_SAMPLES_DIR;
  if (fs::is_directory(samples)) {
    for (const fs::directory_entry& entry : fs::directory_iterator(samples)) {
      if (entry.path().extension() == ".ay") {
        fs::create_symlink(entry.path(), dir_ / "many" / entry.path().filename());
      }
    }
  }
  for (const std::string jobs : {"1", "4"}) {
    SCOPED_TRACE("-j " + jobs);
    const auto run = Fix({"--dry-run", "-j", jobs, "many"});
    for (const std::string name : {"many/a.ay", "many/b.ay", "many/zz.ay"}) {
      EXPECT_EQ(ReportOf(run.output, name), alone) << name << "\n" << run.output;
    }
  }
}

TEST_F(FixCli, WrongArgumentsAreUsageErrors) {
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{},
                                             {"--lengths", "some", "a.ay"},
                                             {"--texts"},
                                             {"-o", "x.ay", "--in-place", "a.ay"},
                                             {"--no-backup", "a.ay"},
                                             {"--frobnicate", "a.ay"}}) {
    const auto run = Fix(arguments);
    EXPECT_EQ(run.exit_status, 2) << ::testing::PrintToString(arguments);
    EXPECT_TRUE(run.output.empty());
  }
  const auto version = Fix({"--version"});
  EXPECT_EQ(version.exit_status, 0);
  EXPECT_NE(version.output.find("libz80ex"), std::string::npos) << version.output;
  EXPECT_EQ(Fix({"--help"}).exit_status, 0);
}

}  // namespace
}  // namespace kestrune::fix
