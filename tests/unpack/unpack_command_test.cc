#include "unpack/unpack_command.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "builder/pipeline.h"
#include "support/ay_craft.h"
#include "support/script_text.h"

namespace kestrune {
namespace {

// The name is what follows the last slash or backslash, less one ".ay" ending in either case:
// "x.ay.ay" gives "x.ay", and "tune.bin" stays whole. What is left must serve as a file name, so
// "...ay", which would leave "..", gives the empty name that ParseUnpackArguments turns into a
// usage error.
TEST(UnpackCommandTest, NameOfTheScript) {
  const struct {
    const char* input;
    const char* name;
  } cases[] = {
      {"tune.ay", "tune"},
      {"music/tune.ay", "tune"},
      {"C:\\music\\tune.AY", "tune"},
      {"tune.Ay", "tune"},
      {"x.ay.ay", "x.ay"},
      {"tune", "tune"},
      {"tune.bin", "tune.bin"},
      {"a.b.ay", "a.b"},
      {"dir/", ""},
      {".ay", ""},
      {"...ay", ""},
      {"x/.ay", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(UnpackName(c.input), c.name) << c.input;
}

// Two songs that share a block, built by kestrune; the second song's length patched to
// `second_length`.
std::string TwoSongs(std::uint16_t second_length) {
  // The length is patched into the finished image since a script cannot give a length of 0. With
  // 20 bytes of header, two entries of 4 and one record of 14, song 1's record starts at 42; no
  // other byte changes, so a report can concern this field only.
  MemoryBlockFiles files;
  files.Put("b.bin", "abcd");
  const Result<std::string> image = BuildAyImage(
      testing::Script({"author = A", "newsong", "name = One", "songlength = 100",
                       "codename = b.bin", "codeaddress = #8000", "newsong", "name = Two",
                       "songlength = 200", "codename = b.bin", "codeaddress = #8000"}),
      files);
  EXPECT_TRUE(image.ok());
  testing::AyCraft craft;
  craft.PutBytes(0, image.value());
  // Song 1's data record: after the header, two song table entries and song 0's record.
  craft.PutWord(20 + 2 * 4 + 14 + kFieldOffset<&SongData::songLength>, second_length);
  return craft.bytes();
}

UnpackOutcome Unpack(const std::string& bytes, UnpackFolder& folder, bool lossy, bool verify,
                     bool force = false) {
  // The input name "t.ay" appears in messages, while the separate name "t" makes the script
  // "t.ini". Both are fixed here, and the expected texts of the tests rely on them.
  UnpackOptions options;
  options.input = "t.ay";
  options.lossy = lossy;
  options.verify = verify;
  options.force = force;
  return RunUnpackBytes(bytes, "t", options, folder);
}

TEST(UnpackCommandTest, NotAnAyFile) {
  MemoryUnpackFolder folder;
  UnpackOutcome outcome = Unpack("ZXAYEMUL", folder, true, false);
  EXPECT_EQ(outcome.report,
            "kestrune-unpack: t.ay is no ZXAYEMUL file: it is shorter than the 20-byte header\n");
  EXPECT_FALSE(outcome.done);
  outcome = Unpack(std::string(40, 'Z'), folder, true, false);
  EXPECT_EQ(outcome.report,
            "kestrune-unpack: t.ay is no ZXAYEMUL file: it does not begin with ZXAYEMUL\n");
  EXPECT_TRUE(folder.files().empty());
}

TEST(UnpackCommandTest, WritesTheScriptAndBlocks) {
  MemoryUnpackFolder folder;
  const UnpackOutcome outcome = Unpack(TwoSongs(200), folder, false, true);
  EXPECT_EQ(outcome.report, "kestrune-unpack: wrote t.ini and 1 block file\nverify: identical\n");
  EXPECT_TRUE(outcome.done);
  ASSERT_EQ(folder.files().size(), 2u);  // the block both songs load, and the script
  EXPECT_EQ(folder.files().at("song00-block0-8000.bin"), "abcd");
  EXPECT_NE(folder.files().at("t.ini").find("\r\nname = Two\r\nsonglength = 0:04\r\n"),
            std::string::npos);
}

TEST(UnpackCommandTest, WhatTheScriptCannotSay) {
  const std::string line =
      "song 1: songlength: 0, which a script cannot give; --lossy: 2:30 (7500 frames), the 150 s "
      "libgme plays for a length of 0\n";
  MemoryUnpackFolder folder;
  UnpackOutcome outcome = Unpack(TwoSongs(0), folder, false, true);
  EXPECT_EQ(outcome.report, line +
                                "kestrune-unpack: nothing written: 1 field the script cannot say "
                                "as the file has it; --lossy writes what its line shows\n");
  EXPECT_FALSE(outcome.done);
  EXPECT_TRUE(folder.files().empty());

  outcome = Unpack(TwoSongs(0), folder, true, false);
  EXPECT_EQ(outcome.report, line + "kestrune-unpack: wrote t.ini and 1 block file\n");
  EXPECT_TRUE(outcome.done);
  EXPECT_NE(folder.files().at("t.ini").find("\r\nname = Two\r\nsonglength = 2:30\r\n"),
            std::string::npos);

  // --verify after --lossy judges the files against what --lossy promised, not the input.
  outcome = Unpack(TwoSongs(0), folder, true, true, true);
  EXPECT_EQ(outcome.report,
            line +
                "kestrune-unpack: replaced song00-block0-8000.bin\n"
                "kestrune-unpack: replaced t.ini\n"
                "kestrune-unpack: wrote t.ini and 1 block file\n"
                "verify: identical to the input with the 1 substitution reported\n");
  EXPECT_TRUE(outcome.done);
}

// A folder that loses a byte of every block file it is given: the files on disk then say less
// than --lossy promised, which --verify finds.
class LosingFolder : public MemoryUnpackFolder {
 public:
  Status Stage(std::string_view name, std::string_view bytes) override {
    const bool block = name.size() > 4 && name.substr(name.size() - 4) == ".bin";
    return MemoryUnpackFolder::Stage(name, block ? bytes.substr(1) : bytes);
  }
};

TEST(UnpackCommandTest, VerifyAfterLossyFindsWhatItDidNotPromise) {
  LosingFolder folder;
  const UnpackOutcome outcome = Unpack(TwoSongs(0), folder, true, true);
  EXPECT_NE(outcome.report.find("kestrune-unpack: wrote t.ini and 1 block file\n"
                                "verify: different from the input with the 1 substitution "
                                "reported in "),
            std::string::npos)
      << outcome.report;
  EXPECT_NE(outcome.report.find("(the promised value first):\n  song 0 block 0: "),
            std::string::npos)
      << outcome.report;
  EXPECT_FALSE(outcome.done);
}

// A folder that changes one byte of what it is given, keeping the size: the byte `from` of the
// file whose name ends with `suffix`, where it first stands, into `to`.
class ChangingFolder : public MemoryUnpackFolder {
 public:
  ChangingFolder(std::string suffix, std::string from, char to)
      : suffix_(std::move(suffix)), from_(std::move(from)), to_(to) {}
  Status Stage(std::string_view name, std::string_view bytes) override {
    std::string changed(bytes);
    const std::size_t at = changed.find(from_);
    if (name.ends_with(suffix_) && at != std::string::npos) changed[at + from_.size() - 1] = to_;
    return MemoryUnpackFolder::Stage(name, changed);
  }

 private:
  std::string suffix_;
  std::string from_;
  char to_;
};

// --verify judges what the folder holds, not the plan it wrote: a byte changed on the way, in
// the script or in a block file, is found, with and without --lossy.
TEST(UnpackCommandTest, VerifyJudgesWhatTheFolderHolds) {
  const struct {
    const char* suffix;
    const char* from;
    char to;
    bool lossy;
    const char* found;
  } cases[] = {
      {".ini", "songlength = 0:04", '5', false,
       "verify: different in 1 field (the input's value first):\n  song 1: song length 200 and "
       "250\n"},
      {".bin", "abc", 'x', false, "(the input's value first):\n  song 0 block 0: "},
      {".ini", "songlength = 2:30", '1', true,
       "verify: different from the input with the 1 substitution reported in 1 field (the "
       "promised value first):\n  song 1: song length 7500 and 7550\n"},
      {".bin", "abc", 'x', true, "(the promised value first):\n  song 0 block 0: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.suffix) + " " + c.from + (c.lossy ? " lossy" : ""));
    ChangingFolder folder(c.suffix, c.from, c.to);
    const UnpackOutcome outcome = Unpack(TwoSongs(c.lossy ? 0 : 200), folder, c.lossy, true);
    EXPECT_NE(outcome.report.find(c.found), std::string::npos) << outcome.report;
    EXPECT_FALSE(outcome.done);
  }
}

TEST(UnpackCommandTest, ExistingFiles) {
  MemoryUnpackFolder folder;
  folder.files()["t.ini"] = "mine";
  UnpackOutcome outcome = Unpack(TwoSongs(200), folder, false, false);
  EXPECT_EQ(outcome.report,
            "kestrune-unpack: t.ini exists; --force replaces it\n"
            "kestrune-unpack: nothing written\n");
  EXPECT_FALSE(outcome.done);
  EXPECT_EQ(folder.files().size(), 1u);
  EXPECT_EQ(folder.files().at("t.ini"), "mine");

  outcome = Unpack(TwoSongs(200), folder, false, false, true);
  EXPECT_EQ(outcome.report,
            "kestrune-unpack: replaced t.ini\nkestrune-unpack: wrote t.ini and 1 block file\n");
  EXPECT_TRUE(outcome.done);
  EXPECT_NE(folder.files().at("t.ini"), "mine");
}

TEST(UnpackCommandTest, AFailedWrite) {
  MemoryUnpackFolder folder;
  folder.FailWriteOf("t.ini");
  const UnpackOutcome outcome = Unpack(TwoSongs(200), folder, false, false);
  EXPECT_EQ(outcome.report,
            "kestrune-unpack: cannot write t.ini: Disk full.\n"
            "kestrune-unpack: nothing written\n");
  EXPECT_FALSE(outcome.done);
  EXPECT_TRUE(folder.files().empty());
}

// A description that kestrune cannot lay out is refused like a field the script cannot say; with
// --lossy it is written as it is, and --verify then finds that it does not build.
TEST(UnpackCommandTest, BeyondTheReachOfKestrunesLayout) {
  // One song, a block of 40000 bytes and one of 1 byte, whose data stand in the opposite order:
  // kestrune puts the second block's after the first's, beyond the reach of its list entry.
  testing::AyCraft craft;
  craft.Put(0, ModuleHeader{});
  craft.Point(kFieldOffset<&ModuleHeader::songsPtr>, 20);
  craft.Point(kFieldOffset<&ModuleHeader::authorPtr>, 58);
  craft.Point(kFieldOffset<&ModuleHeader::miscPtr>, 58);
  craft.Point(20, 58);
  craft.Point(22, 24);
  SongData data;
  data.songLength = 1;
  craft.Put(24, data);
  craft.Point(24 + kFieldOffset<&SongData::pointsPtr>, 38);
  craft.Put(38, SongPoints{});
  craft.Point(24 + kFieldOffset<&SongData::addressesPtr>, 44);
  craft.Put(44, BlockEntry{0x1000, 40000, 0});
  craft.Point(48, 60);
  craft.Put(50, BlockEntry{0xC000, 1, 0});
  craft.Point(54, 59);
  craft.PutWord(56, 0);
  craft.PutText(58, "");
  craft.PutBytes(59, "b");
  craft.PutBytes(60, std::string(40000, 'a'));
  const std::string bytes = craft.bytes();
  const std::string line =
      "file: layout: kestrune stops with \"Error: Relative offset out of range\": its layout "
      "cannot hold this file, as a pointer reaches 32767 bytes at most; --lossy: the script as it "
      "is, which kestrune refuses to build\n";
  MemoryUnpackFolder folder;
  UnpackOutcome outcome = Unpack(bytes, folder, false, false);
  EXPECT_EQ(outcome.report.substr(0, line.size()), line) << outcome.report;
  EXPECT_FALSE(outcome.done);
  outcome = Unpack(bytes, folder, true, true);
  EXPECT_NE(outcome.report.find(
                line + "kestrune-unpack: wrote t.ini and 2 block files\n"
                       "verify: kestrune cannot build the script: Error: Relative offset out of "
                       "range\n"),
            std::string::npos)
      << outcome.report;
  EXPECT_FALSE(outcome.done);
  EXPECT_EQ(folder.files().size(), 3u);
}

}  // namespace
}  // namespace kestrune
