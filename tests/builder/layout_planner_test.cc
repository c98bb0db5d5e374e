/*
 * Builds whole images from scripts and in-memory block files, then follows the pointers in the
 * bytes to see where the planner put things. Failing builds are compared by error code, which also
 * fixes which of two problems is reported first. A counting file store shows when files are
 * measured and how often. The fixed positions follow from the layout: with N songs the block lists
 * start at 20 + 24 * N, so at 44 for one song and 68 for two.
 */
#include "builder/layout_planner.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "builder/build_errors.h"
#include "builder/pipeline.h"
#include "support/ay_image.h"
#include "support/outcome.h"
#include "support/script_text.h"

namespace kestrune {
namespace {

using testing::kAccepted;
using testing::Outcome;
using testing::Script;
using testing::SongLines;
using testing::StringAt;
using testing::Target;
using testing::Word;
using enum BuildErrorCode;

// Block files in memory that count how often each is measured.
class CountingBlockFiles : public MemoryBlockFiles {
 public:
  // Counts before passing the call on, so an attempt on a file that does not exist is counted too.
  Result<std::uint64_t> Measure(std::string_view name) override {
    ++measured[std::string(name)];
    return MemoryBlockFiles::Measure(name);
  }
  // A name gets an entry here at its first Measure, so an empty map proves that no file was asked
  // for. Reading a count with [] adds a zero entry.
  std::map<std::string, int> measured;
};

// The first argument is the position pointed at, the second the position of the pointer itself,
// and the result is their difference. The largest distance accepted is 32767, the top of a signed
// 16-bit word; one more is refused.
TEST(MakeRelativePointerTest, RangeOfTheDistance) {
  EXPECT_EQ(MakeRelativePointer(100, 99).value(), 1);
  EXPECT_EQ(MakeRelativePointer(32767 + 12, 12).value(), 32767);
  const Result<std::uint16_t> too_far = MakeRelativePointer(32768 + 12, 12);
  ASSERT_FALSE(too_far.ok());
  EXPECT_EQ(too_far.status().kind(), FailureKind::kBuild);
  EXPECT_EQ(too_far.status().message(), "Relative offset out of range");
}

// The limits of block sizes, the address space and the pointer distances.
TEST(PlanLayoutTest, LimitsTable) {
  struct Case {
    std::string name;
    std::string script;
    std::map<std::string, std::size_t> sizes;
    Outcome outcome;
  };
  // Fills the space before the block data so that the distance is exactly at the limit: 53 + 32762
  // - 48 = 32767. The cases that add one more "r" get 32768.
  const std::string ripper_32762(32762, 'r');
  // A block fits when address plus size is at most 65536: 65535 bytes at 1 just fit, at 2 they do
  // not. The pairs of problems show the order of the work. Files are measured in script order,
  // with a missing or oversized one ending the build at once, and only then are the entries
  // checked, the offset of an entry before its address range. So a missing file in the last song
  // hides an overrun in song 0.
  const std::vector<Case> cases = {
      {"file of 65535 bytes at 1", SongLines("f", "1"), {{"f", 65535}}, kAccepted},
      {"file of 65535 bytes at 2", SongLines("f", "2"), {{"f", 65535}}, kAddressSpaceOverrun},
      {"file of 65536 bytes", SongLines("f", "1"), {{"f", 65536}}, kBlockFileTooLarge},
      {"file of 256 bytes at #FF00", SongLines("f", "#FF00"), {{"f", 256}}, kAccepted},
      {"file of 257 bytes at #FF00", SongLines("f", "#FF00"), {{"f", 257}}, kAddressSpaceOverrun},
      {"file of 0 bytes at #FFFF", SongLines("f", "#FFFF"), {{"f", 0}}, kAccepted},
      // One song, no texts: the block's offset field is at 48, the empty string at 52, the data
      // at 53 + the ripper text's length.
      {"offset of 32767",
       "ripper = " + ripper_32762 + "\r\n" + SongLines("f"),
       {{"f", 1}},
       kAccepted},
      {"offset of 32768",
       "ripper = " + ripper_32762 + "r\r\n" + SongLines("f"),
       {{"f", 1}},
       kOffsetOutOfRange},
      {"missing file", SongLines("f"), {}, kBlockFileNotOpenable},
      {"missing file wins over an address overrun",
       SongLines("f", "#FFFF") + SongLines("g"),
       {{"f", 2}},
       kBlockFileNotOpenable},
      {"missing file of the last song wins over an overrun in song 0",
       SongLines("f", "#FFFF") + SongLines("f") + SongLines("g"),
       {{"f", 2}},
       kBlockFileNotOpenable},
      {"an oversized first file wins over a later missing one",
       SongLines("f") + SongLines("g"),
       {{"f", 70000}},
       kBlockFileTooLarge},
      {"unreachable offset wins over an address overrun in the same entry",
       "ripper = " + ripper_32762 + "r\r\n" + SongLines("f", "#FFFF"),
       {{"f", 2}},
       kOffsetOutOfRange},
      {"second block beyond reach after a large first one",
       Script({"newsong", "songlength = 1", "codename = big", "codeaddress = #1000",
               "codename = small", "codeaddress = #C000"}),
       {{"big", 40000}, {"small", 10}},
       kOffsetOutOfRange},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CountingBlockFiles files;
    for (const auto& [name, size] : c.sizes) files.Put(name, std::string(size, 'x'));
    EXPECT_EQ(Outcome::Of(BuildAyImage(c.script, files)), c.outcome);
  }
}

// The second block is out of reach because of the first one's size alone. Both counts being 1
// shows that all sizes are gathered before offsets are worked out, and that no file is measured
// again afterwards.
TEST(PlanLayoutTest, BothFilesAreMeasuredBeforeAnOffsetIsRefused) {
  CountingBlockFiles files;
  files.Put("big", std::string(40000, 'b'));
  files.Put("small", "s");
  const std::string script =
      Script({"newsong", "songlength = 1", "codename = big", "codeaddress = #1000",
              "codename = small", "codeaddress = #C000"});
  EXPECT_EQ(Outcome::Of(BuildAyImage(script, files)), kOffsetOutOfRange);
  EXPECT_EQ(files.measured["big"], 1);
  EXPECT_EQ(files.measured["small"], 1);
}

// A text beyond reach is found before any block file is opened.
TEST(PlanLayoutTest, TextPointersComeBeforeBlockFiles) {
  // One song with one block: strings from 52; the empty misc text there, the author at 53 and
  // the song's name right after it; the name pointer is at 20.
  const auto script_with_author = [](std::size_t author_length) {
    // The name line comes after the song's lines, so it names that song and its text lands in the
    // pool behind the author.
    return "author = " + std::string(author_length, 'a') + "\r\n" + SongLines("missing") +
           "name = N\r\n";
  };
  CountingBlockFiles files;
  // With 32733 letters the author ends with its zero byte at 32786, so the name is at 32787, 32767
  // bytes from its pointer at 20. That is still in reach, and the build goes on to fail on the
  // file that does not exist. One letter more makes it 32768.
  EXPECT_EQ(Outcome::Of(BuildAyImage(script_with_author(32733), files)), kBlockFileNotOpenable);
  EXPECT_EQ(files.measured["missing"], 1);
  // The build before this has counted "missing", so the counts must be emptied for the check below
  // to mean anything.
  files.measured.clear();
  EXPECT_EQ(Outcome::Of(BuildAyImage(script_with_author(32734), files)), kOffsetOutOfRange);
  EXPECT_TRUE(files.measured.empty());
}

// Three entries in two songs name the same file at different addresses. The entry at #FFF8 also
// touches the limit: 65528 + 8 = 65536.
TEST(PlanLayoutTest, ASharedFileIsMeasuredOnceAndReachedFromEveryEntry) {
  CountingBlockFiles files;
  files.Put("shared", "ABCDEFGH");
  files.Put("other", "12");
  const std::string script =
      Script({"newsong", "songlength = 1", "codename = shared", "codeaddress = #8000",
              "codename = other", "codeaddress = #9000", "codename = shared", "codeaddress = #FFF8",
              "newsong", "songlength = 2", "codename = shared", "codeaddress = #4000"});
  const Result<std::string> image = BuildAyImage(script, files);
  ASSERT_TRUE(image.ok()) << image.status().message();
  EXPECT_EQ(files.measured["shared"], 1);
  const std::string& bytes = image.value();
  // N = 2: block lists from 68; song 0 has three entries, song 1 one.
  const std::vector<std::size_t> entries = {68, 74, 80, 88};
  const std::vector<int> addresses = {0x8000, 0x9000, 0xFFF8, 0x4000};
  const std::vector<std::string> contents = {"ABCDEFGH", "12", "ABCDEFGH", "ABCDEFGH"};
  // An entry is three words: address, length, and the distance from the third word's own position
  // to the data.
  for (std::size_t e = 0; e < entries.size(); ++e) {
    SCOPED_TRACE(e);
    EXPECT_EQ(Word(bytes, entries[e]), addresses[e]);
    EXPECT_EQ(Word(bytes, entries[e] + 2), static_cast<int>(contents[e].size()));
    EXPECT_EQ(bytes.substr(Target(bytes, entries[e] + 4), contents[e].size()), contents[e]);
  }
  EXPECT_EQ(Word(bytes, 86), 0);  // the end of song 0's list
  EXPECT_EQ(Word(bytes, 94), 0);
  // Each file's data once: the shared one, then the other, and nothing after.
  EXPECT_EQ(bytes.substr(bytes.size() - 10), "ABCDEFGH12");
  // Entries in different songs lead to the same bytes although their stored words differ: the
  // second field lies 20 bytes further on, so its distance is 20 smaller.
  EXPECT_EQ(Target(bytes, 68 + 4), Target(bytes, 88 + 4));
}

// An empty file adds no data, so its pointer falls on whatever comes next. It must still be a
// valid entry with length 0, not be dropped from the list.
TEST(PlanLayoutTest, ZeroLengthFileReachesTheNextFilesData) {
  MemoryBlockFiles files;
  files.Put("empty", "");
  files.Put("data", "DATA");
  const std::string script =
      Script({"newsong", "songlength = 1", "codename = empty", "codeaddress = #8000",
              "codename = data", "codeaddress = #9000"});
  const Result<std::string> image = BuildAyImage(script, files);
  ASSERT_TRUE(image.ok()) << image.status().message();
  const std::string& bytes = image.value();
  EXPECT_EQ(Word(bytes, 44 + 2), 0);
  EXPECT_EQ(Target(bytes, 44 + 4), bytes.size() - 4);
  EXPECT_EQ(Target(bytes, 50 + 4), bytes.size() - 4);
  EXPECT_EQ(bytes.substr(bytes.size() - 4), "DATA");

  // As the last file, it reaches the end of the file.
  const Result<std::string> last =
      BuildAyImage(Script({"newsong", "songlength = 1", "codename = data", "codeaddress = #9000",
                           "codename = empty", "codeaddress = #8000"}),
                   files);
  ASSERT_TRUE(last.ok());
  // With nothing after it, the pointer leads one past the last byte of the image.
  EXPECT_EQ(Target(last.value(), 50 + 4), last.value().size());
}

TEST(PlanLayoutTest, StringsAreStoredOnceInPoolOrder) {
  MemoryBlockFiles files;
  files.Put("f", "F");
  struct Case {
    std::string name;
    std::string script;
    std::string strings;             // the strings area as written
    std::vector<std::string> texts;  // author, misc, name of song 0
  };
  // The expected strings are built with an explicit length, since a plain literal would end at its
  // first zero byte. Equal texts share one copy, and the order is that of first mention. In the
  // last case "Old" is no longer the author but is used as a name, and it keeps its early place
  // before "New".
  const std::vector<Case> cases = {
      {"no texts: one empty string", SongLines("f"), std::string(1, '\0'), {"", "", ""}},
      {"all texts given: no empty string",
       Script({"author = A", "misc = M"}) + SongLines("f") + "name = S\r\n",
       std::string("A\0M\0S\0", 6),
       {"A", "M", "S"}},
      {"first mention decides the order",
       SongLines("f") + Script({"name = S", "author = A", "misc = S"}),
       std::string("S\0A\0", 4),
       {"A", "S", "S"}},
      {"a replaced author is left out",
       Script({"author = Old", "author = New", "misc = M"}) + SongLines("f") + "name = N\r\n",
       std::string("New\0M\0N\0", 8),
       {"New", "M", "N"}},
      {"a replaced author still used as a name stays",
       Script({"author = Old", "author = New", "misc = M"}) + SongLines("f") + "name = Old\r\n",
       std::string("Old\0New\0M\0", 10),
       {"New", "M", "Old"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<std::string> image = BuildAyImage(c.script, files);
    ASSERT_TRUE(image.ok()) << image.status().message();
    const std::string& bytes = image.value();
    // One song, one block: the strings area runs from 52 to the block data (the last byte).
    EXPECT_EQ(bytes.substr(52, bytes.size() - 1 - 52), c.strings);
    // The pointers to author, misc and the name of song 0 stand at 12, 14 and 20. Following them
    // shows that shared and reordered texts are still found.
    EXPECT_EQ(StringAt(bytes, Target(bytes, 12)), c.texts[0]);
    EXPECT_EQ(StringAt(bytes, Target(bytes, 14)), c.texts[1]);
    EXPECT_EQ(StringAt(bytes, Target(bytes, 20)), c.texts[2]);
  }
}

// The record pointers follow the closed formulas of the layout for any number of songs.
TEST(PlanLayoutTest, RecordPointersOfManySongs) {
  MemoryBlockFiles files;
  files.Put("f", "F");
  // The counts go up to 256, the most songs a module may have.
  for (const int songs : {1, 2, 3, 17, 256}) {
    SCOPED_TRACE(songs);
    std::string script;
    for (int i = 0; i < songs; ++i) script += SongLines("f");
    const Result<std::string> image = BuildAyImage(script, files);
    ASSERT_TRUE(image.ok()) << image.status().message();
    const std::string& bytes = image.value();
    EXPECT_EQ(static_cast<unsigned char>(bytes[16]), songs - 1);
    EXPECT_EQ(Word(bytes, 18), 2);
    for (int i = 0; i < songs; ++i) {
      // The pointer at 22 + 4i leads to the song's data at 20 + 4N + 14i. For the second of two
      // songs that is 42 - 26 = 16, and the formula gives 8 + 10 - 2.
      EXPECT_EQ(Word(bytes, 20 + 4 * i + 2), 4 * songs + 10 * i - 2);
      // The points records, 6 bytes each, start after all song data at 20 + 18N. For the second of
      // two songs the pointer at 52 leads to 62, a distance of 10 = 28 - 8 - 10.
      EXPECT_EQ(Word(bytes, 20 + 4 * songs + 14 * i + 10), 14 * songs - 8 * i - 10);
      const std::size_t list = 20 + 24 * songs + 8 * i;  // one entry and the end word each
      EXPECT_EQ(Target(bytes, 20 + 4 * songs + 14 * i + 12), list);
    }
    // Each song takes 4 + 14 + 8 bytes of records and list, plus 6 for its points. The last two
    // bytes are the one empty string and the one data byte that all songs share, so one song gives
    // 54 bytes.
    EXPECT_EQ(bytes.size(), static_cast<std::size_t>(20 + 26 * songs + 6 * songs + 1 + 1));
  }
}

}  // namespace
}  // namespace kestrune
