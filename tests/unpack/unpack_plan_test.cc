#include "unpack/unpack_plan.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "builder/build_errors.h"
#include "builder/pipeline.h"
#include "cli/report.h"
#include "support/ay_craft.h"
#include "support/script_text.h"
#include "unpack/rebuild.h"

namespace kestrune {
namespace {

using testing::AyCraft;
using testing::CraftedFile;
using testing::CraftedLayout;
using testing::CraftedSong;
using testing::Script;

// Two sound songs laid out as kestrune lays them out: header 0, song table 20, song data 28 and
// 42, points 56 and 62, block lists 68 and 76, the texts "A" 84, "M" 86, "One" 88, "Two" 92,
// then the blocks "abcd" at 96 and "xy" at 100; 102 bytes.
CraftedFile Sound() {
  CraftedFile file;
  file.author = "A";
  file.misc = "M";
  CraftedSong one;
  one.name = "One";
  one.data.songLength = 100;
  // In order: stack, init and interrupt, as the expected script shows. The second song keeps the
  // default points, which come out as #0000 three times.
  one.points = {0x7FFE, 0x8000, 0x8003};
  one.blocks = {{0x8000, "abcd"}};
  CraftedSong two;
  two.name = "Two";
  two.data.songLength = 200;
  two.blocks = {{0xC000, "xy"}};
  file.songs = {one, two};
  return file;
}

// Records come first, then texts, then block data, the order in which kestrune writes. The
// positions used throughout the tests hold for this layout and an unchanged Sound only.
std::string Bytes(const CraftedFile& file = Sound()) {
  return testing::LayOutFile(file, CraftedLayout::kRecordsTextsData);
}

// The sound file with the 16-bit word at `at` replaced.
std::string WithWord(std::size_t at, std::uint16_t word) {
  // Nothing moves, so the other pointers keep their targets. A pointer holds the distance from its
  // own position: 0x7FFF in the author pointer at 12 reaches 12 + 32767 = 32779. In song 0's block
  // list, 68 is the load address, 70 the length and 72 the data pointer; song 1's list has the
  // same fields at 76, 78 and 80.
  AyCraft craft;
  craft.PutBytes(0, Bytes());
  craft.PutWord(at, word);
  return craft.bytes();
}

// The report line of `count` bytes at `position` (`hex` in hexadecimal) that nothing points to.
std::string Unreferenced(int count, int position, const char* hex) {
  // The caller gives the position twice, in decimal and as hexadecimal text, so the expected line
  // does not depend on a conversion made here.
  return "file: " + std::to_string(count) + (count == 1 ? " byte" : " bytes") + " at position " +
         std::to_string(position) + " (" + hex + ") that nothing points to " +
         (count == 1 ? "is" : "are") + " left out";
}

UnpackPlan Plan(const std::string& bytes) {
  // The plan's block files are views into `bytes`, so the caller must keep that string for as long
  // as it reads them. A temporary is fine where only the script or the report lines are looked at
  // afterwards.
  const AyReadResult read = ReadAyFile(bytes);
  EXPECT_TRUE(read.file);
  // Stands in for ASSERT, which works in functions returning void only; the empty plan then fails
  // the caller's own checks.
  if (!read.file) return {};
  return PlanUnpack(read);
}

std::vector<std::string> Lines(const UnpackPlan& plan) {
  std::vector<std::string> lines;
  for (const UnsayableField& field : plan.unsayable) lines.push_back(field.line());
  return lines;
}

// The line is made of the pieces, and each part is read back from it whole, also where a part
// is empty or holds the separators themselves.
TEST(UnsayableFieldTest, PartsAreThoseOfItsLine) {
  const UnsayableField field("song 2 block 1", "length", {"12", " bytes", "", ": a; --lossy: b"},
                             {"the ", "12"});
  EXPECT_EQ(field.line(), "song 2 block 1: length: 12 bytes: a; --lossy: b; --lossy: the 12");
  EXPECT_EQ(field.where(), "song 2 block 1");
  EXPECT_EQ(field.field(), "length");
  EXPECT_EQ(field.why(), "12 bytes: a; --lossy: b");
  EXPECT_EQ(field.substitute(), "the 12");

  const UnsayableField empty("", "", {}, {});
  EXPECT_EQ(empty.line(), ": : ; --lossy: ");
  EXPECT_EQ(empty.where(), "");
  EXPECT_EQ(empty.field(), "");
  EXPECT_EQ(empty.why(), "");
  EXPECT_EQ(empty.substitute(), "");
}

TEST(UnpackPlanTest, ScriptOfTheSoundFile) {
  const std::string bytes = Bytes();
  ASSERT_EQ(bytes.size(), 102u);
  const UnpackPlan plan = Plan(bytes);
  EXPECT_TRUE(plan.unsayable.empty());
  EXPECT_TRUE(plan.unreferenced.empty());
  EXPECT_FALSE(plan.refusal);
  EXPECT_EQ(plan.script, Script({"author = A",
                                 "misc = M",
                                 "firstsong = 0",
                                 "fileversion = 0",
                                 "playerversion = 0",
                                 "",
                                 "newsong",
                                 "name = One",
                                 "songlength = 0:02",
                                 "fadelength = 0:00",
                                 "hireg = 0",
                                 "loreg = 0",
                                 "stack = #7FFE",
                                 "init = #8000",
                                 "interrupt = #8003",
                                 "codename = song00-block0-8000.bin",
                                 "codeaddress = #8000",
                                 "",
                                 "newsong",
                                 "name = Two",
                                 "songlength = 0:04",
                                 "fadelength = 0:00",
                                 "hireg = 0",
                                 "loreg = 0",
                                 "stack = #0000",
                                 "init = #0000",
                                 "interrupt = #0000",
                                 "codename = song01-block0-C000.bin",
                                 "codeaddress = #C000"}));
  ASSERT_EQ(plan.blockFiles.size(), 2u);
  EXPECT_EQ(plan.blockFiles[0].name, "song00-block0-8000.bin");
  EXPECT_EQ(plan.blockFiles[0].bytes, "abcd");
  EXPECT_EQ(plan.blockFiles[1].name, "song01-block0-C000.bin");
  EXPECT_EQ(plan.blockFiles[1].bytes, "xy");
  const AyReadResult read = ReadAyFile(bytes);
  const Rebuilt rebuilt = RebuildPlan(plan, *read.file);
  ASSERT_TRUE(rebuilt.build.ok()) << ReportLine(rebuilt.build);
  EXPECT_EQ(rebuilt.comparison.verdict, AyVerdict::kIdentical);
}

// Blocks that load the same bytes of the file share a block file, named after the first; equal
// bytes at two places of the file stay two files, as kestrune wrote them from two.
TEST(UnpackPlanTest, BlocksShareFilesByPlaceInTheFile) {
  MemoryBlockFiles files;
  files.Put("one.bin", "same");
  files.Put("two.bin", "same");
  files.Put("empty.bin", "");
  const Result<std::string> image =
      BuildAyImage(Script({"newsong", "songlength = 1", "codename = one.bin", "codeaddress = #4000",
                           "codename = empty.bin", "codeaddress = #5000", "newsong",
                           "songlength = 1", "codename = two.bin", "codeaddress = #6000",
                           "codename = one.bin", "codeaddress = #7000"}),
                   files);
  ASSERT_TRUE(image.ok());
  const UnpackPlan plan = Plan(image.value());
  // Four blocks, three files: song 1's second block loads the bytes of one.bin again and so names
  // song 0's file. An empty block still gets a file of its own, since the script needs something
  // to name.
  ASSERT_EQ(plan.blockFiles.size(), 3u);
  EXPECT_EQ(plan.blockFiles[0].name, "song00-block0-4000.bin");
  EXPECT_EQ(plan.blockFiles[1].name, "song00-block1-5000.bin");
  EXPECT_EQ(plan.blockFiles[1].bytes, "");
  EXPECT_EQ(plan.blockFiles[2].name, "song01-block0-6000.bin");
  // The address #7000 belongs to this block alone, so the match shows a shared file loaded at a
  // different address than the one in its name.
  EXPECT_NE(plan.script.find("codename = song00-block0-4000.bin\r\ncodeaddress = #7000\r\n"),
            std::string::npos)
      << plan.script;
}

// kestrune lays the texts out in the order the script first names them; the author and misc
// lines stand where that order gives back the file's.
TEST(UnpackPlanTest, GlobalTextsWhereTheFileHasThem) {
  // Each script is built first, and the plan must find places for author and misc that give the
  // same order of texts. In the fourth case "N0" is laid out before "Other", so the author has to
  // follow the song named N0. In the fifth the author shares the song name's text, so either place
  // gives the same file and the line stays at the top.
  const struct {
    const char* order;
    std::string script;
    std::vector<std::string> before_songs;  // the author and misc lines before each song
  } cases[] = {
      {"author after the songs",
       Script({"newsong", "name = N0", "songlength = 1", "codename = a", "codeaddress = 1",
               "author = Late"}),
       {"", "author = Late\r\n"}},
      {"misc between the songs, author first",
       Script({"author = Early", "newsong", "name = N0", "songlength = 1", "codename = a",
               "codeaddress = 1", "misc = Middle", "newsong", "name = N1", "songlength = 1",
               "codename = a", "codeaddress = 1"}),
       {"author = Early\r\n", "misc = Middle\r\n", ""}},
      {"misc before author",
       Script({"misc = First", "author = Second", "newsong", "songlength = 1", "codename = a",
               "codeaddress = 1"}),
       {"misc = First\r\nauthor = Second\r\n", ""}},
      {"an author named once before it is replaced",
       Script({"author = N0", "author = Other", "newsong", "name = N0", "songlength = 1",
               "codename = a", "codeaddress = 1"}),
       {"", "author = Other\r\n"}},
      {"the author is a song's name",
       Script({"newsong", "name = Both", "songlength = 1", "codename = a", "codeaddress = 1",
               "author = Both"}),
       {"author = Both\r\n", ""}},
  };
  MemoryBlockFiles files;
  files.Put("a", "z");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.order);
    const Result<std::string> image = BuildAyImage(c.script, files);
    ASSERT_TRUE(image.ok());
    const AyReadResult read = ReadAyFile(image.value());
    const UnpackPlan plan = PlanUnpack(read);
    // The text before each "newsong" line (and after the last song) that holds global texts.
    std::vector<std::string> before;
    std::string text;
    std::size_t at = 0;
    // Cuts the script at its "newsong" lines; 9 is the length of "newsong" with CR and LF. When
    // the search fails, `at` stands behind the last one, and the rest becomes the final piece, so
    // N songs give N + 1 pieces.
    for (std::size_t next; (next = plan.script.find("newsong\r\n", at)) != std::string::npos;
         at = next + 9) {
      before.push_back(plan.script.substr(at, next - at));
    }
    before.push_back(plan.script.substr(at));
    // Stops the test on a wrong number of pieces, since the loop below indexes both lists with one
    // counter.
    ASSERT_EQ(before.size(), c.before_songs.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
      std::string globals;
      std::size_t line = 0;
      for (std::size_t end; (end = before[i].find("\r\n", line)) != std::string::npos;
           line = end + 2) {
        const std::string one = before[i].substr(line, end + 2 - line);
        // Only a line that starts with the key counts, and its line end is kept, so order and line
        // ends are compared along with the text.
        if (one.rfind("author = ", 0) == 0 || one.rfind("misc = ", 0) == 0) globals += one;
      }
      EXPECT_EQ(globals, c.before_songs[i]) << "before song " << i;
    }
    const Rebuilt rebuilt = RebuildPlan(plan, *read.file);
    ASSERT_TRUE(rebuilt.build.ok());
    // Identical, not merely equivalent: a text line in the wrong place would still build, but with
    // the texts in another order.
    EXPECT_EQ(rebuilt.comparison.verdict, AyVerdict::kIdentical);
  }
}

// The gap after the texts is said as the ripper when it can be, without the blanks at its ends,
// which are left out as unreferenced; a gap that holds a CR is left out whole.
TEST(UnpackPlanTest, RipperGap) {
  const std::string sound = Bytes();
  const auto with_gap = [&](std::string_view gap) {
    // The gap goes between the texts (ending at 96) and the block data, which move behind it.
    AyCraft craft;
    craft.PutBytes(0, sound.substr(0, 96));
    craft.PutBytes(96, gap);
    craft.PutBytes(96 + gap.size(), sound.substr(96));
    // Only the two block data pointers, at 72 and 80, need new targets: "abcd" moves from 96 and
    // "xy" from 100, each by the length of the gap. All other pointers lead to places before 96,
    // which stay put.
    craft.Point(72, static_cast<std::int64_t>(96 + gap.size()));
    craft.Point(80, static_cast<std::int64_t>(100 + gap.size()));
    return craft.bytes();
  };
  // The length 14 is given because the text begins with a zero byte, at which a plain literal
  // would end. That zero counts as a blank like the tab at the end: they lie at 96 and 96 + 13 =
  // 109, the two positions reported, and the 12 characters between them become the ripper.
  UnpackPlan plan = Plan(with_gap(std::string("\0Ripped by me\t", 14)));
  EXPECT_TRUE(plan.unsayable.empty());
  EXPECT_NE(plan.script.find("\r\nripper = Ripped by me\r\n"), std::string::npos) << plan.script;
  EXPECT_EQ(plan.unreferenced,
            (std::vector<std::string>{
                "file: 1 byte at position 96 (#0060) that nothing points to is left out",
                "file: 1 byte at position 109 (#006D) that nothing points to is left out"}));

  // A zero byte inside the text is kept, unlike one at its ends. The expected line is 20 bytes: 2
  // for the line end before it, 9 for the key, 7 for the text and 2 for its own line end.
  plan = Plan(with_gap(std::string("in\0side", 7)));
  EXPECT_NE(plan.script.find(std::string("\r\nripper = in\0side\r\n", 20)), std::string::npos);
  EXPECT_TRUE(plan.unreferenced.empty());

  plan = Plan(with_gap("CR\rinside"));
  EXPECT_EQ(plan.script.find("ripper"), std::string::npos);
  EXPECT_EQ(plan.unreferenced,
            (std::vector<std::string>{
                "file: 9 bytes at position 96 (#0060) that nothing points to are left out"}));
}

TEST(UnpackPlanTest, UnreferencedBytesBetweenParts) {
  CraftedFile file = Sound();
  const std::string bytes = testing::LayOutFile(file, CraftedLayout::kUnreferencedBytes);
  const UnpackPlan plan = Plan(bytes);
  EXPECT_TRUE(plan.unsayable.empty());
  // After the song table (3 + 1 to keep the records even), each record (3 + 1), each text (3)
  // and each block (3).
  EXPECT_EQ(plan.unreferenced,
            (std::vector<std::string>{Unreferenced(4, 28, "#001C"), Unreferenced(4, 46, "#002E"),
                                      Unreferenced(4, 64, "#0040"), Unreferenced(4, 74, "#004A"),
                                      Unreferenced(4, 84, "#0054"), Unreferenced(4, 96, "#0060"),
                                      Unreferenced(4, 108, "#006C"), Unreferenced(3, 114, "#0072"),
                                      Unreferenced(3, 119, "#0077"), Unreferenced(3, 126, "#007E"),
                                      Unreferenced(3, 133, "#0085"), Unreferenced(3, 140, "#008C"),
                                      Unreferenced(3, 145, "#0091")}));
  const AyReadResult read = ReadAyFile(bytes);
  const Rebuilt rebuilt = RebuildPlan(plan, *read.file);
  ASSERT_TRUE(rebuilt.build.ok());
  // Equivalent, not identical: the stray bytes are gone and the parts have moved, but no field has
  // another value.
  EXPECT_EQ(rebuilt.comparison.verdict, AyVerdict::kEquivalent);
}

// Every field that a script cannot say as the file has it: its report line, whole.
TEST(UnpackPlanTest, UnsayableFields) {
  const auto sound_with = [](const std::function<void(CraftedFile&)>& change) {
    CraftedFile file = Sound();
    change(file);
    return Bytes(file);
  };
  const auto far_data = []() {
    AyCraft craft;
    craft.PutBytes(0, Bytes());
    craft.Resize(40000);
    craft.PutBytes(39000, "abcd");
    craft.PutWord(72, static_cast<std::uint16_t>(39000 - 72));
    craft.PutBytes(96, std::string(4, '\0'));  // else the gap after the texts: the ripper
    return craft.bytes();
  };
  const auto data_nowhere = []() {
    AyCraft craft;
    craft.PutBytes(0, WithWord(72, 0x8000));
    craft.PutBytes(96, std::string(4, '\0'));
    return craft.bytes();
  };
  const auto unterminated_author = []() {
    AyCraft craft;
    craft.PutBytes(0, Bytes());
    craft.PutBytes(102, "Zed");
    craft.Point(kFieldOffset<&ModuleHeader::authorPtr>, 102);
    return craft.bytes();
  };
  const auto song_table_cut = []() {
    // One song whose song table entry is the file's last four bytes; the header says two.
    AyCraft craft;
    ModuleHeader header;
    header.lastSong = 1;
    craft.Put(0, header);
    SongData data;
    data.songLength = 1;
    craft.Put(20, data);
    craft.Point(20 + kFieldOffset<&SongData::pointsPtr>, 34);
    craft.Put(34, SongPoints{});
    craft.Point(20 + kFieldOffset<&SongData::addressesPtr>, 40);
    craft.Put(40, BlockEntry{0x8000, 1, 0});
    craft.Point(44, 48);
    craft.PutWord(46, 0);
    craft.PutBytes(48, "q");
    craft.PutText(49, "N");
    craft.Point(kFieldOffset<&ModuleHeader::authorPtr>, 50);
    craft.Point(kFieldOffset<&ModuleHeader::miscPtr>, 50);
    craft.Point(kFieldOffset<&ModuleHeader::songsPtr>, 52);
    craft.Point(52, 49);
    craft.Point(54, 20);
    return craft.bytes();
  };
  constexpr const char* kLeftOut = "; --lossy: the song is left out, as no player can start it";
  const struct {
    const char* field;
    std::string bytes;
    std::vector<std::string> lines;
    std::vector<std::string> unreferenced;
  } cases[] = {
      {"special player",
       WithWord(kFieldOffset<&ModuleHeader::specialPlayerPtr>, 0x20),
       {"file: special player: #0020 (to position 42), and kestrune writes no special player; "
        "--lossy: none; its bytes are left out"},
       {}},
      {"author pointer 0",
       WithWord(kFieldOffset<&ModuleHeader::authorPtr>, 0),
       {"file: author: missing: its pointer is 0; --lossy: the empty text, which players show "
        "for it"},
       {Unreferenced(2, 84, "#0054")}},
      {"author outside",
       WithWord(kFieldOffset<&ModuleHeader::authorPtr>, 0x7FFF),
       {"file: author: missing: its pointer reaches position 32779, outside the file; --lossy: "
        "the empty text, which players show for it"},
       {Unreferenced(2, 84, "#0054")}},
      {"author unterminated",
       unterminated_author(),
       {"file: author: \"Zed\": no zero byte ends it; --lossy: \"Zed\", the bytes up to the end "
        "of the file"},
       {Unreferenced(2, 84, "#0054")}},
      {"misc with a CR",
       sound_with([](CraftedFile& f) { f.misc = "M\rN"; }),
       {"file: misc: \"M\\x0DN\" has a CR (which ends a script line); --lossy: \"MN\""},
       {}},
      {"name with a byte 26 and a blank",
       sound_with([](CraftedFile& f) { f.songs[1].name = " Tw\x1Ao"; }),
       {"song 1: name: \" Tw\\x1Ao\" has a byte 26 (which ends a script) and a blank at its start "
        "(which a script trims); --lossy: \"Two\""},
       {}},
      {"name of blanks",
       sound_with([](CraftedFile& f) { f.songs[0].name = "\t\t"; }),
       {"song 0: name: \"\\x09\\x09\" has blanks at both ends (which a script trims); --lossy: "
        "the empty text"},
       {}},
      {"song length 0",
       sound_with([](CraftedFile& f) { f.songs[1].data.songLength = 0; }),
       {"song 1: songlength: 0, which a script cannot give; --lossy: 2:30 (7500 frames), the "
        "150 s libgme plays for a length of 0"},
       {}},
      {"channels",
       sound_with([](CraftedFile& f) {
         f.songs[0].data.channelB = 3;
         f.songs[0].data.channelNoise = 1;
       }),
       {"song 0: channels: 0 3 2 1, and kestrune writes 0 1 2 3 only; --lossy: 0 1 2 3"},
       {}},
      {"first song beyond the songs",
       sound_with([](CraftedFile& f) { f.firstSong = 5; }),
       {"file: firstsong: 5, but the file has 2 songs; --lossy: 0, the first song written"},
       {}},
      {"song data pointer 0",
       WithWord(20 + kFieldOffset<&SongEntry::dataPtr>, 0),
       {"file: firstsong: 0, a song that is left out; --lossy: 0, the first song written",
        std::string("song 0: song data: missing: its pointer is 0") + kLeftOut},
       // Song 0's block data now lie in the gap after the texts: said as the ripper text.
       {Unreferenced(14, 28, "#001C"), Unreferenced(6, 56, "#0038"), Unreferenced(8, 68, "#0044")}},
      {"points missing",
       WithWord(42 + kFieldOffset<&SongData::pointsPtr>, 0),
       {std::string("song 1: stack, init and interrupt: missing: its pointer is 0") + kLeftOut},
       {Unreferenced(6, 62, "#003E")}},
      {"points past the end",
       WithWord(42 + kFieldOffset<&SongData::pointsPtr>, 100 - 52),
       {std::string("song 1: stack, init and interrupt: missing: its pointer reaches position "
                    "100, too near the end of the file for its 6 bytes") +
        kLeftOut},
       {Unreferenced(6, 62, "#003E")}},
      {"no blocks",
       WithWord(76, 0),
       {std::string("song 1: blocks: none: the list begins with the zero word that ends it (a "
                    "block cannot load at address 0)") +
        kLeftOut},
       {Unreferenced(6, 78, "#004E"), Unreferenced(2, 100, "#0064")}},
      {"block list outside",
       WithWord(42 + kFieldOffset<&SongData::addressesPtr>, 0x7FFF),
       {std::string("song 1: blocks: missing: its pointer reaches position 32821, outside the "
                    "file") +
        kLeftOut},
       {Unreferenced(8, 76, "#004C"), Unreferenced(2, 100, "#0064")}},
      {"block data pointer 0",
       WithWord(72, 0),
       {"song 0 block 0: data pointer: 0, which libgme takes for no data; --lossy: the 4 bytes "
        "from position 72 on, the pointer's own, that players which follow it load"},
       {Unreferenced(4, 96, "#0060")}},
      {"block data beyond the signed reach",
       far_data(),
       {"song 0 block 0: data pointer: #9810 reaches position -26536 when read signed, as "
        "libgme reads it: outside the file; --lossy: the bytes at position 39000, where players "
        "that read it unsigned find them"},
       {Unreferenced(4, 96, "#0060"), Unreferenced(38898, 102, "#0066"),
        Unreferenced(996, 39004, "#985C")}},
      {"block data nowhere",
       data_nowhere(),
       {"song 0 block 0: data pointer: #8000 reaches position -32696 when read signed, as "
        "libgme reads it: outside the file, read unsigned as well; --lossy: an empty block, "
        "which loads nothing"},
       {Unreferenced(4, 96, "#0060")}},
      {"block past the end of the file",
       WithWord(78, 5),
       {"song 1 block 0: length: 5 bytes, but the file holds 2 bytes from position 100 on; "
        "--lossy: the 2 bytes that are there, all that players load"},
       {}},
      {"block past address #FFFF",
       WithWord(68, 0xFFFE),
       {"song 0 block 0: length: the 4 bytes loaded at #FFFE run past address #FFFF; --lossy: "
        "the first 2 bytes, which fit below it, as libgme loads them"},
       {}},
      {"song table cut",
       song_table_cut(),
       {"file: songs: the header gives 2, but the song table holds 1 before the end of the file; "
        "--lossy: the 1 song there is"},
       {Unreferenced(1, 51, "#0033")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    const UnpackPlan plan = Plan(c.bytes);
    EXPECT_EQ(Lines(plan), c.lines);
    EXPECT_EQ(plan.unreferenced, c.unreferenced);
    EXPECT_FALSE(plan.refusal);
    // What --lossy writes builds, and differs from the file in the reported fields only.
    const AyReadResult read = ReadAyFile(c.bytes);
    const Rebuilt rebuilt = RebuildPlan(plan, *read.file);
    EXPECT_TRUE(rebuilt.build.ok()) << ReportLine(rebuilt.build);
    EXPECT_EQ(rebuilt.comparison.verdict, AyVerdict::kDifferent);
  }
}

// What --lossy writes, in the script and the block files.
TEST(UnpackPlanTest, Substitutes) {
  UnpackPlan plan = Plan(WithWord(42 + kFieldOffset<&SongData::songLength>, 0));
  EXPECT_NE(plan.script.find("name = Two\r\nsonglength = 2:30\r\n"), std::string::npos);

  // The block files are views into the file's bytes, which must stay.
  const std::string cut_by_the_end = WithWord(78, 5);
  // The block claims 5 bytes from position 100 on, but the file ends at 102, so the block file
  // holds the 2 that exist.
  plan = Plan(cut_by_the_end);
  ASSERT_EQ(plan.blockFiles.size(), 2u);
  EXPECT_EQ(plan.blockFiles[1].bytes, "xy");

  const std::string cut_by_the_top = WithWord(68, 0xFFFE);
  // From #FFFE on, 65536 - 65534 = 2 bytes fit below the top of memory, so "abcd" is cut to "ab".
  // The file name carries the load address as the file gives it.
  plan = Plan(cut_by_the_top);
  ASSERT_EQ(plan.blockFiles.size(), 2u);
  EXPECT_EQ(plan.blockFiles[0].name, "song00-block0-FFFE.bin");
  EXPECT_EQ(plan.blockFiles[0].bytes, "ab");

  // Song 0 is left out: song 1 becomes the first, and still names its block by its number in
  // the file.
  plan = Plan(WithWord(20 + kFieldOffset<&SongEntry::dataPtr>, 0));
  EXPECT_EQ(plan.script.find("name = One"), std::string::npos);
  // The song numbered 0 here is the file's song 1, the first one written; only the block file's
  // name still shows the old number.
  EXPECT_NE(plan.script.find("firstsong = 0\r\n"), std::string::npos);
  EXPECT_NE(plan.script.find("codename = song01-block0-C000.bin"), std::string::npos);

  plan = Plan(WithWord(kFieldOffset<&ModuleHeader::authorPtr>, 0));
  // A missing author gets no line at all, which builds to the empty text.
  EXPECT_EQ(plan.script.find("author"), std::string::npos);

  // The first song keeps being the same song when one before it is left out.
  CraftedFile second_first = Sound();
  // With song 0 left out, the file's first song, number 1, becomes number 0 in the script. The
  // same song still comes first, so no firstsong line is reported, whereas a first song that is
  // itself left out does get one.
  second_first.firstSong = 1;
  AyCraft craft;
  craft.PutBytes(0, Bytes(second_first));
  craft.PutWord(20 + kFieldOffset<&SongEntry::dataPtr>, 0);
  plan = Plan(craft.bytes());
  EXPECT_EQ(Lines(plan), (std::vector<std::string>{
                             "song 0: song data: missing: its pointer is 0; --lossy: the song is "
                             "left out, as no player can start it"}));
  EXPECT_NE(plan.script.find("firstsong = 0\r\n"), std::string::npos);
}

// A file of which no song can be said gives nothing to write, with or without --lossy.
TEST(UnpackPlanTest, NoSongToWrite) {
  UnpackPlan plan = Plan(WithWord(kFieldOffset<&ModuleHeader::songsPtr>, 0));
  // The refusal is optional, so it has to be there before its text is read. It comes in addition
  // to the report lines, which still tell why no song is left.
  ASSERT_TRUE(plan.refusal);
  EXPECT_EQ(*plan.refusal, "file: no song can be said, so there is nothing to write");
  EXPECT_EQ(Lines(plan),
            (std::vector<std::string>{"file: songs: the header gives 2, but the song table is "
                                      "missing: its pointer is 0; --lossy: no song"}));

  // Both songs' data records are missing.
  AyCraft craft;
  // 22 and 26 hold the data pointers of the two song table entries. The table itself is intact
  // here, unlike in the first half, and the refusal must come all the same.
  craft.PutBytes(0, WithWord(22, 0));
  craft.PutWord(26, 0);
  plan = Plan(craft.bytes());
  ASSERT_TRUE(plan.refusal);
  EXPECT_EQ(plan.unsayable.size(), 2u);
}

// A list longer than the reader follows is cut there; blocks that overlap in the file make one
// block file each, and all of them together may not grow past kMaxUnpackedBytes.
TEST(UnpackPlanTest, LimitsOfTheBlocks) {
  // Two songs sharing a list of 8200 empty blocks, each pointing at its own entry: the reader
  // follows 8192 of them for the first song and none for the second.
  AyCraft many;
  ModuleHeader header;
  header.lastSong = 1;
  many.Put(0, header);
  many.Point(kFieldOffset<&ModuleHeader::songsPtr>, 20);
  SongData data;
  data.songLength = 1;
  // Song 0's record takes 28 to 41 and song 1's 50 to 63. Between them lie the points at 42 and
  // the empty text at 48, which both songs share.
  for (const std::size_t song : {0u, 1u}) {
    const std::size_t record = song == 0 ? 28 : 50;
    many.Point(20 + 4 * song, 48);  // the name: the empty text
    many.Point(22 + 4 * song, static_cast<std::int64_t>(record));
    many.Put(record, data);
    many.Point(record + kFieldOffset<&SongData::pointsPtr>, 42);
  }
  many.Put(42, SongPoints{});
  many.PutText(48, "");
  many.Point(kFieldOffset<&ModuleHeader::authorPtr>, 48);
  many.Point(kFieldOffset<&ModuleHeader::miscPtr>, 48);
  // The list begins right behind the second record: 50 + 14 = 64.
  constexpr std::size_t kList = 64;
  // Eight more than the 8192 entries that are read over all songs together, so the first song uses
  // up the whole allowance.
  constexpr std::size_t kEntries = 8200;
  many.Point(28 + kFieldOffset<&SongData::addressesPtr>, kList);
  many.Point(50 + kFieldOffset<&SongData::addressesPtr>, kList);
  for (std::size_t i = 0; i < kEntries; ++i) {
    const std::size_t entry = kList + 6 * i;
    many.Put(entry, BlockEntry{0x8000, 0, 0});
    // The pointer stands 4 bytes into its 6-byte entry, so its value is -4. A value of 0 would be
    // reported as a missing data pointer, and one common target would let all the blocks share a
    // single file.
    many.Point(entry + 4, static_cast<std::int64_t>(entry));
  }
  many.PutWord(kList + 6 * kEntries, 0);
  UnpackPlan plan = Plan(many.bytes());
  EXPECT_EQ(Lines(plan),
            (std::vector<std::string>{
                "song 0: blocks: the file holds more block entries than the 8192 that are read; "
                "--lossy: the 8192 blocks read",
                "song 1: blocks: none read: the file holds more block entries than the 8192 that "
                "are read; --lossy: the song is left out, as no player can start it"}));
  // One file for each block read, though all are empty: their places in the file differ.
  EXPECT_EQ(plan.blockFiles.size(), 8192u);

  // 400 blocks of 60000 bytes, each starting one byte after the one before: 24 MB to write.
  AyCraft overlapping;
  // Takes over the header, the table and both records, all of which end before the list at 64, and
  // puts a new list behind them.
  overlapping.PutBytes(0, many.bytes().substr(0, kList));
  overlapping.PutBytes(kFieldOffset<&ModuleHeader::lastSong>, std::string(1, '\0'));  // one song
  constexpr std::size_t kBlocks = 400;
  // The data follow the 400 entries and the closing zero word: 64 + 2400 + 2 = 2466.
  const std::size_t data_at = kList + 6 * kBlocks + 2;
  for (std::size_t i = 0; i < kBlocks; ++i) {
    const std::size_t entry = kList + 6 * i;
    // 4096 + 60000 = 64096 stays below 65536, so no block is cut at the top of memory and the size
    // is the only ground for refusal.
    overlapping.Put(entry, BlockEntry{0x1000, 60000, 0});
    overlapping.Point(entry + 4, static_cast<std::int64_t>(data_at + i));
  }
  overlapping.PutWord(kList + 6 * kBlocks, 0);
  // Room for the last block, which starts 399 bytes after the first. The whole file is just 62866
  // bytes, though its blocks add up to 24000000.
  overlapping.Resize(data_at + kBlocks + 60000);
  plan = Plan(overlapping.bytes());
  EXPECT_TRUE(plan.unsayable.empty());
  ASSERT_TRUE(plan.refusal);
  // Each block counts in full, however much it overlaps others in the input, and the script's own
  // length is added.
  EXPECT_EQ(*plan.refusal,
            "file: the script and block files would take " +
                std::to_string(plan.script.size() + kBlocks * 60000) +
                " bytes, more than the 16777216 bytes kestrune-unpack writes for one file");
}

// The plan's block files are served to the build as a map of them would serve them: by exact
// name, the last of a name winning, and a name not there not openable.
TEST(RebuildTest, BuildPlanFindsTheBlockFilesByName) {
  UnpackPlan plan;
  plan.blockFiles = {{"a.bin", "x"}, {"b.bin", "zz"}, {"a.bin", "yz"}, {"c.bin", "w"}};
  const auto script = [](std::string_view name) {
    return Script({"newsong", "songlength = 100", std::string("codename = ").append(name),
                   "codeaddress = #8000"});
  };
  for (const auto& [name, data] : std::vector<std::pair<std::string, std::string>>{
           {"a.bin", "yz"}, {"b.bin", "zz"}, {"c.bin", "w"}}) {
    SCOPED_TRACE(name);
    plan.script = script(name);
    const Rebuilt built = BuildPlan(plan);
    ASSERT_TRUE(built.build.ok()) << ReportLine(built.build);
    const AyReadResult read = ReadAyFile(built.image);
    ASSERT_TRUE(read.file);
    ASSERT_EQ(read.file->songs.size(), 1u);
    ASSERT_EQ(read.file->songs[0].blocks.size(), 1u);
    EXPECT_EQ(read.file->songs[0].blocks[0].data, data);
  }
  for (const char* missing : {"d.bin", "a.bi", "A.bin", "0.bin", "z.bin"}) {
    SCOPED_TRACE(missing);
    plan.script = script(missing);
    const Rebuilt built = BuildPlan(plan);
    ASSERT_FALSE(built.build.ok());
    EXPECT_EQ(built.build.code(), static_cast<int>(BuildErrorCode::kBlockFileNotOpenable));
  }
}

}  // namespace
}  // namespace kestrune
