/*
 * Checks the verdict and the difference texts that CompareAyFiles gives for pairs of two-song
 * files built in memory. TwoSongs describes the file, LayOutFile turns it into bytes, and Compare
 * reads both byte strings and hands the parsed files on. A pair is identical when the bytes match,
 * equivalent when only the layout differs, and different when the content does. The first argument
 * supplies the first value in a difference text, so the unchanged file goes first.
 */
#include "format/ay_compare.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/ay_craft.h"

namespace kestrune {
namespace {

using testing::CraftedFile;
using testing::CraftedLayout;
using testing::CraftedSong;

// The expected texts further down quote these values, such as 300, #C000 and "Second", so a change
// here must be carried over to them. Block 0 of both songs holds the same 33 bytes at different
// addresses. Fields not set here keep their defaults, such as channels 0 1 2 3 and loreg 0.
CraftedFile TwoSongs() {
  CraftedFile file;
  file.author = "Composer";
  file.misc = "Misc";
  file.firstSong = 1;
  CraftedSong first;
  first.name = "First";
  first.data.songLength = 300;
  first.data.fadeLength = 50;
  first.points = {0xF000, 0x8000, 0x8003};
  first.blocks = {{0x8000, std::string(33, 'a')}, {0xC000, "bb"}};
  CraftedSong second;
  second.name = "Second";
  second.data.songLength = 200;
  second.data.hiReg = 7;
  second.points = {0, 0, 0};
  second.blocks = {{0x4000, std::string(33, 'a')}};
  file.songs = {first, second};
  return file;
}

AyComparison Compare(const std::string& first, const std::string& second) {
  const AyReadResult a = ReadAyFile(first);
  const AyReadResult b = ReadAyFile(second);
  EXPECT_TRUE(a.file && b.file);
  // An ASSERT macro cannot be used in a function that returns a value, so the check above only
  // records the failure. This return keeps the dereferences below from touching an absent file.
  if (!a.file || !b.file) return {};
  return CompareAyFiles(*a.file, *b.file);
}

TEST(AyCompareTest, SameBytesAreIdentical) {
  const std::string bytes = testing::LayOutFile(TwoSongs(), CraftedLayout::kRecordsTextsData);
  const AyComparison comparison = Compare(bytes, bytes);
  EXPECT_EQ(comparison.verdict, AyVerdict::kIdentical);
  EXPECT_TRUE(comparison.differences.empty());
}

// Where the parts stand, whether they are shared and what lies between them is layout.
TEST(AyCompareTest, OtherLayoutsAreEquivalent) {
  const std::string kestrune_like =
      testing::LayOutFile(TwoSongs(), CraftedLayout::kRecordsTextsData);
  // The reference layout is left out of this list, since it would give the same bytes and so the
  // verdict kIdentical.
  for (const CraftedLayout layout :
       {CraftedLayout::kTextsFirst, CraftedLayout::kDataBeforeRecords,
        CraftedLayout::kInterleavedPerSong, CraftedLayout::kPaddedToEvenFields,
        CraftedLayout::kSharedData, CraftedLayout::kUnreferencedBytes}) {
    SCOPED_TRACE(static_cast<int>(layout));
    const AyComparison comparison = Compare(kestrune_like, testing::LayOutFile(TwoSongs(), layout));
    EXPECT_EQ(comparison.verdict, AyVerdict::kEquivalent);
    EXPECT_TRUE(comparison.differences.empty()) << ::testing::PrintToString(comparison.differences);
  }
}

// Each field changed alone is found, named, and shown with both values.
TEST(AyCompareTest, EachFieldThatDiffers) {
  // Block contents are compared from the front: "bb" and "b" agree on byte 0, so they differ from
  // byte 1 on, and the length is reported as well. Dropping a song also gives two texts, one for
  // the count in the header and one for the song table.
  const struct {
    const char* change;
    std::function<void(CraftedFile&)> apply;
    std::vector<std::string> differences;
  } cases[] = {
      {"file version", [](CraftedFile& f) { f.fileVersion = 5; }, {"header: file version 0 and 5"}},
      {"player version",
       [](CraftedFile& f) { f.playerVersion = 3; },
       {"header: player version 0 and 3"}},
      {"first song", [](CraftedFile& f) { f.firstSong = 0; }, {"header: first song 1 and 0"}},
      {"a song less",
       [](CraftedFile& f) { f.songs.pop_back(); },
       {"header: song count 2 and 1", "file: songs in the song table 2 and 1"}},
      {"author",
       [](CraftedFile& f) { f.author = "Composer "; },
       {"author: text \"Composer\" and \"Composer \""}},
      {"misc", [](CraftedFile& f) { f.misc = "M\r"; }, {"misc: text \"Misc\" and \"M\\x0D\""}},
      {"name", [](CraftedFile& f) { f.songs[1].name = ""; }, {"song 1: name \"Second\" and \"\""}},
      {"channels",
       [](CraftedFile& f) { f.songs[0].data.channelNoise = 9; },
       {"song 0: channels 0 1 2 3 and 0 1 2 9"}},
      {"song length",
       [](CraftedFile& f) { f.songs[0].data.songLength = 0; },
       {"song 0: song length 300 and 0"}},
      {"fade length",
       [](CraftedFile& f) { f.songs[0].data.fadeLength = 51; },
       {"song 0: fade length 50 and 51"}},
      {"registers",
       [](CraftedFile& f) {
         f.songs[1].data.hiReg = 0;
         f.songs[1].data.loReg = 255;
       },
       {"song 1: hireg 7 and 0", "song 1: loreg 0 and 255"}},
      {"points",
       [](CraftedFile& f) {
         // One change may give several texts, and their order is checked too: stack, init,
         // interrupt.
         f.songs[0].points = {0xF001, 0x8001, 0};
       },
       {"song 0: stack #F000 and #F001", "song 0: init #8000 and #8001",
        "song 0: interrupt #8003 and #0000"}},
      {"a block less",
       [](CraftedFile& f) { f.songs[0].blocks.pop_back(); },
       {"song 0: blocks 2 and 1"}},
      {"address",
       [](CraftedFile& f) { f.songs[0].blocks[1].address = 0xC001; },
       {"song 0 block 1: address #C000 and #C001"}},
      {"bytes",
       [](CraftedFile& f) { f.songs[1].blocks[0].data[20] = 'z'; },
       {"song 1 block 0: bytes differ from byte 20 on (33 and 33 bytes in the files)"}},
      {"length",
       [](CraftedFile& f) { f.songs[0].blocks[1].data = "b"; },
       {"song 0 block 1: length 2 and 1",
        "song 0 block 1: bytes differ from byte 1 on (2 and 1 bytes in the files)"}},
  };
  const std::string original = testing::LayOutFile(TwoSongs(), CraftedLayout::kRecordsTextsData);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    // Each case starts from a fresh description, so changes do not add up.
    CraftedFile changed = TwoSongs();
    c.apply(changed);
    const AyComparison comparison =
        Compare(original, testing::LayOutFile(changed, CraftedLayout::kRecordsTextsData));
    EXPECT_EQ(comparison.verdict, AyVerdict::kDifferent);
    EXPECT_EQ(comparison.differences, c.differences);
  }
}

// Parts that the pointers do not reach compare as missing, and a special player as present.
TEST(AyCompareTest, MissingPartsAndSpecialPlayer) {
  const std::string original = testing::LayOutFile(TwoSongs(), CraftedLayout::kRecordsTextsData);
  testing::AyCraft broken;
  broken.PutBytes(0, original);
  // A zero word stands for no pointer, so misc is missing here, unlike the empty but present name
  // in the table above.
  broken.PutWord(kFieldOffset<&ModuleHeader::miscPtr>, 0);
  broken.PutWord(kFieldOffset<&ModuleHeader::specialPlayerPtr>, 0x40);
  // Song 1's points pointer aimed far beyond the end of the file.
  const AyReadResult read = ReadAyFile(original);
  ASSERT_TRUE(read.file);
  // Pointers count from their own field, so the field's place is needed first: song 1's data
  // record stands at 42 and its points pointer 10 bytes in, at 52. The word 0x7FFF, the largest
  // positive distance in 16 signed bits, then leads to 52 + 32767 = 32819.
  const std::int64_t points_field =
      *read.file->songs[1].dataPosition + kFieldOffset<&SongData::pointsPtr>;
  broken.PutWord(static_cast<std::size_t>(points_field), 0x7FFF);
  const AyComparison comparison = Compare(original, broken.bytes());
  EXPECT_EQ(comparison.verdict, AyVerdict::kDifferent);
  EXPECT_EQ(comparison.differences,
            (std::vector<std::string>{"header: special player none and present",
                                      "misc: text \"Misc\" and missing",
                                      "song 1: points present and missing"}));
}

TEST(AyCompareTest, VerdictNames) {
  EXPECT_EQ(AyVerdictName(AyVerdict::kIdentical), "identical");
  EXPECT_EQ(AyVerdictName(AyVerdict::kEquivalent), "equivalent");
  EXPECT_EQ(AyVerdictName(AyVerdict::kDifferent), "different");
}

}  // namespace
}  // namespace kestrune
