/*
 * Builds AY files in memory, from scripts or byte by byte with AyCraft, and checks what ReadAyFile
 * makes of them: parts, positions, regions and findings. Sound files must give back what was put
 * in, whatever order their parts stand in. The broken ones mostly start from the two-song
 * SoundFile(), which Patched() changes at fixed positions, so a change to TwoSongs() or its layout
 * shifts the numbers that later tables expect. Those tables compare whole lists in order, and an
 * extra entry fails a case as a missing one does. The last test reads real files from a samples
 * folder if there is one.
 */
#include "format/ay_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "builder/pipeline.h"
#include "script/read_script.h"
#include "support/ay_craft.h"
#include "support/file_bytes.h"
#include "support/random_description.h"
#include "support/round_trip.h"
#include "support/script_text.h"
#include "support/split_mix64.h"

namespace kestrune {
namespace {

using testing::AyCraft;
using testing::CraftedFile;
using testing::CraftedLayout;
using testing::Script;

// Keeps the order in which the reader reported and keeps repeats, because the tables expect, for
// example, "negative-pointer" four times after "odd-position".
std::vector<std::string> FindingNames(const AyReadResult& result) {
  std::vector<std::string> names;
  for (const ReadFinding& finding : result.findings) {
    names.emplace_back(ReadFindingName(finding.code));
  }
  return names;
}

TEST(AyReaderTest, ReadsTheWorkedExample) {
  MemoryBlockFiles files;
  files.Put("block0.bin", std::string(100, '\x11'));
  files.Put("block1.bin", std::string(50, '\x22'));
  const Result<std::string> image = BuildAyImage(
      Script({"author = A", "newsong", "name = Tune", "songlength = 750", "fadelength = 100",
              "stack = #FFFF", "init = #8000", "interrupt = #8003", "codename = block0.bin",
              "codeaddress = #8000", "codename = block1.bin", "codeaddress = #C000"}),
      files);
  ASSERT_TRUE(image.ok());
  const AyReadResult read = ReadAyFile(image.value());
  ASSERT_TRUE(read.file);
  EXPECT_TRUE(read.findings.empty()) << ::testing::PrintToString(FindingNames(read));
  const AyFile& file = *read.file;
  // The positions follow from the sizes: header to 20, one song entry to 24, data record to 38,
  // points to 44, two block entries of 6 bytes and a zero word to 58. The empty misc text takes
  // one zero byte there, "A" starts at 59, "Tune" at 61, and the blocks at 66 and 66 + 100 = 166.
  EXPECT_EQ(file.author.position, 59);
  EXPECT_EQ(file.author.bytes, "A");
  EXPECT_EQ(file.misc.position, 58);
  EXPECT_EQ(file.misc.bytes, "");
  EXPECT_EQ(file.songTablePosition, 20);
  ASSERT_EQ(file.songs.size(), 1u);
  const AySong& song = file.songs[0];
  EXPECT_EQ(song.name.bytes, "Tune");
  EXPECT_EQ(song.dataPosition, 24);
  EXPECT_EQ(song.data.songLength, 750);
  EXPECT_EQ(song.data.fadeLength, 100);
  EXPECT_EQ(song.pointsPosition, 38);
  EXPECT_EQ(song.points.stack, 0xFFFF);
  EXPECT_EQ(song.points.init, 0x8000);
  EXPECT_EQ(song.points.interrupt, 0x8003);
  EXPECT_EQ(song.blockListPosition, 44);
  EXPECT_TRUE(song.blockListTerminated);
  ASSERT_EQ(song.blocks.size(), 2u);
  EXPECT_EQ(song.blocks[0].entry.address, 0x8000);
  EXPECT_EQ(song.blocks[0].dataPosition, 66);
  EXPECT_EQ(song.blocks[0].data, std::string(100, '\x11'));
  EXPECT_EQ(song.blocks[1].entry.address, 0xC000);
  EXPECT_EQ(song.blocks[1].dataPosition, 166);
  EXPECT_EQ(song.blocks[1].data, std::string(50, '\x22'));
  EXPECT_TRUE(file.ripper.empty());
}

// Reading what Kestrune wrote gives back what the script described, over many generated
// descriptions: many songs, shared texts, shared and empty blocks, ripper texts and limits.
TEST(AyReaderTest, RoundTripOverGeneratedDescriptions) {
  // The seed is fixed, so every run sees the same 400 descriptions. Each round goes on from where
  // the last left the generator, which is why the trace prints the round's whole script: the seed
  // alone does not lead straight to it.
  testing::SplitMix64 random(20261224);
  for (int round = 0; round < 400; ++round) {
    const testing::RandomDescription generated = testing::MakeRandomDescription(random);
    SCOPED_TRACE("round " + std::to_string(round) + ":\n" + generated.script);
    MemoryBlockFiles files;
    for (const auto& [name, content] : generated.blockFiles) files.Put(name, content);
    const Result<std::string> image = BuildAyImage(generated.script, files);
    ASSERT_TRUE(image.ok()) << image.status().message();
    // The script is parsed again for its description, and what was read from the image is compared
    // with that. The expectation thus does not pass through the image whose reading is under test.
    ModuleDescription module;
    MemoryByteSource source(generated.script);
    ASSERT_TRUE(ReadScript(source, module).ok());
    const std::vector<std::string> differences =
        testing::RoundTripDifferences(module, files, ReadAyFile(image.value()));
    EXPECT_TRUE(differences.empty()) << ::testing::PrintToString(differences);
  }
}

// The two songs differ in what tends to get mixed up: two blocks against one, points against
// zeros, a length against hiReg. Blocks of 33, 2 and 7 bytes make later data start at odd
// positions, which must give no finding. The sizes of texts and blocks fix the positions used
// further down.
CraftedFile TwoSongs() {
  CraftedFile file;
  file.author = "Composer";
  file.misc = "Misc";
  file.firstSong = 1;
  testing::CraftedSong first;
  first.name = "First";
  first.data.songLength = 300;
  first.points = {0xF000, 0x8000, 0x8003};
  first.blocks = {{0x8000, std::string(33, 'a')}, {0xC000, "bb"}};
  testing::CraftedSong second;
  second.name = "Second, odd";
  second.data.hiReg = 7;
  second.points = {0, 0, 0};
  second.blocks = {{0x4000, std::string(7, 'c')}};
  file.songs = {first, second};
  return file;
}

// Other tools order the parts of a file otherwise; the reader follows the pointers wherever they
// lead.
TEST(AyReaderTest, LayoutsOfOtherTools) {
  const CraftedFile crafted = TwoSongs();
  for (const CraftedLayout layout :
       {CraftedLayout::kRecordsTextsData, CraftedLayout::kTextsFirst,
        CraftedLayout::kDataBeforeRecords, CraftedLayout::kInterleavedPerSong,
        CraftedLayout::kPaddedToEvenFields}) {
    SCOPED_TRACE(static_cast<int>(layout));
    const std::string bytes = testing::LayOutFile(crafted, layout);
    const AyReadResult read = ReadAyFile(bytes);
    ASSERT_TRUE(read.file);
    // Texts or data placed before the fields that point at them are reached backwards.
    const bool backwards =
        layout == CraftedLayout::kTextsFirst || layout == CraftedLayout::kDataBeforeRecords;
    // The one finding allowed is a negative pointer, and only in the two layouts that place texts
    // or data ahead of their fields. The loop does not ask that one occurs; a layout without
    // findings passes too.
    for (const ReadFinding& finding : read.findings) {
      EXPECT_TRUE(backwards && finding.code == ReadFindingCode::kNegativePointer)
          << ReadFindingName(finding.code) << " at " << finding.position;
    }
    const AyFile& file = *read.file;
    EXPECT_EQ(file.header.firstSong, 1);
    EXPECT_EQ(file.author.bytes, "Composer");
    EXPECT_EQ(file.misc.bytes, "Misc");
    ASSERT_EQ(file.songs.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
      const testing::CraftedSong& expected = crafted.songs[i];
      const AySong& song = file.songs[i];
      EXPECT_EQ(song.name.bytes, expected.name);
      EXPECT_EQ(song.data.songLength, expected.data.songLength);
      EXPECT_EQ(song.data.hiReg, expected.data.hiReg);
      EXPECT_EQ(song.points.stack, expected.points.stack);
      EXPECT_EQ(song.points.init, expected.points.init);
      ASSERT_EQ(song.blocks.size(), expected.blocks.size());
      for (std::size_t j = 0; j < expected.blocks.size(); ++j) {
        EXPECT_EQ(song.blocks[j].entry.address, expected.blocks[j].address);
        EXPECT_EQ(song.blocks[j].data, expected.blocks[j].data);
      }
    }
  }
}

// A sound two-song file laid out as Kestrune does; each case breaks it in one way.
std::string SoundFile() {
  return testing::LayOutFile(TwoSongs(), CraftedLayout::kRecordsTextsData);
}

// Positions in SoundFile(): the song table at 20, song data at 28 and 42, points at 56 and 62,
// the lists at 68 (two entries) and 82 (one entry), the texts from 90 on.
constexpr std::size_t kTable = 20;
// A data record is 14 bytes long and its block list pointer stands 12 bytes in, so the tests write
// kData0 + 12 = 40 for song 0's pointer and kData0 + 14 + 12 = 54 for song 1's.
constexpr std::size_t kData0 = 28;
constexpr std::size_t kList0 = 68;
constexpr std::size_t kList1 = 82;

// SoundFile() as `patch` changes it.
template <typename Patch>
std::string Patched(Patch&& patch) {
  // The sound bytes go in first and the patch writes over them. It may also write past the end,
  // which lengthens the file; several cases put a moved part at 164, where the sound file ends.
  AyCraft craft;
  craft.PutBytes(0, SoundFile());
  patch(craft);
  return craft.bytes();
}

// Checks the constants above against the reader. If the layout or TwoSongs() changes, this test
// points at the cause, while the patched cases would write into the wrong fields and fail in less
// obvious ways.
TEST(AyReaderTest, SoundFileHasTheExpectedPositions) {
  const AyReadResult read = ReadAyFile(SoundFile());
  ASSERT_TRUE(read.file);
  EXPECT_TRUE(read.findings.empty());
  EXPECT_EQ(read.file->songs[0].dataPosition, kData0);
  EXPECT_EQ(read.file->songs[0].blockListPosition, kList0);
  EXPECT_EQ(read.file->songs[1].blockListPosition, kList1);
  EXPECT_EQ(read.file->author.position, 90);
}

// A region as the tests write it: "data 122-155 song 0 block 0".
std::string Described(const AyRegion& region) {
  // Indexed by the region's kind, so the words must stand in the order of that enum's values. Song
  // and block are left out when they are kNone, as for the header and the file's own texts.
  static constexpr std::array<const char*, 4> kKinds = {"record", "text", "list", "data"};
  std::string out = kKinds[static_cast<std::size_t>(region.kind)];
  out += " " + std::to_string(region.bytes.begin) + "-" + std::to_string(region.bytes.end);
  if (region.song != ReadFinding::kNone) out += " song " + std::to_string(region.song);
  if (region.block != ReadFinding::kNone) out += " block " + std::to_string(region.block);
  return out;
}

// Passing kNone selects the regions that belong to the file and to no song.
std::vector<std::string> DescribedRegions(const AyFile& file, int song) {
  std::vector<std::string> out;
  for (const AyRegion& region : file.regions) {
    if (region.song == song) out.push_back(Described(region));
  }
  return out;
}

TEST(AyReaderTest, RegionsAreThePartsInTheOrderRead) {
  const AyReadResult read = ReadAyFile(SoundFile());
  ASSERT_TRUE(read.file);
  std::vector<std::string> all;
  for (const AyRegion& region : read.file->regions) all.push_back(Described(region));
  // Reading order, not position: the header, author, misc and song table come first, then each
  // song in full with its name, data record, points, list and blocks. So song 1's name at 110
  // follows song 0's data at 155, and an end is one past the last byte.
  EXPECT_EQ(all, (std::vector<std::string>{
                     "record 0-20", "text 90-99", "text 99-104", "record 20-28",
                     "text 104-110 song 0", "record 28-42 song 0", "record 56-62 song 0",
                     "list 68-82 song 0", "data 122-155 song 0 block 0",
                     "data 155-157 song 0 block 1", "text 110-122 song 1", "record 42-56 song 1",
                     "record 62-68 song 1", "list 82-90 song 1", "data 157-164 song 1 block 0"}));
}

// Parts that songs share stand once for each song; a part whose pointer fails has no region,
// except the data of a block of no bytes, which it has wherever its pointer leads.
TEST(AyReaderTest, RegionsOfSharedAndBrokenParts) {
  struct Case {
    std::string name;
    std::string bytes;
    int song;  // whose regions are compared: a song, or kNone for the file's own
    std::vector<std::string> regions;
  };
  const std::string sound = SoundFile();
  // Fields of song 1's only block entry: the offset at 82 + 4 = 86, the length at 82 + 2 = 84.
  constexpr std::size_t kOffset1 = kList1 + kFieldOffset<&BlockEntry::offset>;
  constexpr std::size_t kLength1 = kList1 + kFieldOffset<&BlockEntry::length>;
  const std::vector<Case> cases = {
      {"a name and block data that songs share",
       Patched([](AyCraft& c) {
         // Song 1's name pointer now leads to "First", and its block to the 33 bytes of song 0's
         // first block. Both songs then have a region for 104-110 and for 122-155, each under its
         // own number.
         c.Point(kTable + 4, 104);
         c.Point(kOffset1, 122);
         c.PutWord(kLength1, 33);
       }),
       1,
       {"text 104-110 song 1", "record 42-56 song 1", "record 62-68 song 1", "list 82-90 song 1",
        "data 122-155 song 1 block 0"}},
      {"a block of bytes whose pointer leads outside the file",
       Patched([&](AyCraft& c) { c.Point(kOffset1, static_cast<std::int64_t>(sound.size())); }),
       1,
       {"text 110-122 song 1", "record 42-56 song 1", "record 62-68 song 1", "list 82-90 song 1"}},
      {"a block of no bytes whose pointer leads outside the file",
       Patched([&](AyCraft& c) {
         // The length has to become 0 as well. With its 7 bytes the block would have no region, as
         // in the case before; without them it gets an empty one at 164 + 5 = 169, past the end of
         // the file.
         c.PutWord(kLength1, 0);
         c.Point(kOffset1, static_cast<std::int64_t>(sound.size()) + 5);
       }),
       1,
       {"text 110-122 song 1", "record 42-56 song 1", "record 62-68 song 1", "list 82-90 song 1",
        "data 169-169 song 1 block 0"}},
      {"a block list cut by the end of the file, and its blocks' data past the end",
       Patched([&](AyCraft& c) {
         // Song 1's list moves to 164 and holds one entry, so the file ends at 170 with no zero
         // word. The entry asks for 40 bytes from 157, and its region stops at the end of the
         // file, after 13 of them.
         c.Point(kData0 + 14 + 12, static_cast<std::int64_t>(sound.size()));
         c.Put(sound.size(), BlockEntry{0x8000, 40, 0});
         c.Point(sound.size() + 4, 157);
       }),
       1,
       {"text 110-122 song 1", "record 42-56 song 1", "record 62-68 song 1", "list 164-170 song 1",
        "data 157-170 song 1 block 0"}},
      {"an unterminated text and a missing one",
       Patched([&](AyCraft& c) {
         // The author text becomes "tail" at 164, and its region ends with the file at 168, since
         // no zero byte closes it. The zero misc pointer leads to no text and so leaves no region.
         c.Point(12, static_cast<std::int64_t>(sound.size()));
         c.PutBytes(sound.size(), "tail");
         c.PutWord(14, 0);
       }),
       ReadFinding::kNone,
       {"record 0-20", "text 164-168", "record 20-28"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AyReadResult read = ReadAyFile(c.bytes);
    ASSERT_TRUE(read.file);
    EXPECT_EQ(DescribedRegions(*read.file, c.song), c.regions);
  }
}

TEST(AyReaderTest, FindingsTable) {
  struct Case {
    std::string name;
    std::string bytes;
    std::vector<std::string> findings;
  };
  const std::string sound = SoundFile();
  const std::vector<Case> cases = {
      {"empty", "", {"truncated-header"}},
      {"header cut", sound.substr(0, 19), {"truncated-header"}},
      {"not ZXAYEMUL", "ZXAYEMUX" + sound.substr(8), {"bad-tag"}},
      {"author pointer beyond the end",
       Patched([&](AyCraft& c) { c.Point(12, static_cast<std::int64_t>(sound.size())); }),
       {"pointer-outside-file"}},
      {"misc pointer negative, before the start",
       Patched([](AyCraft& c) { c.Point(14, -1); }),
       {"negative-pointer", "pointer-outside-file"}},
      {"misc pointer negative, into the file",
       Patched([](AyCraft& c) { c.Point(14, 0); }),  // the tag itself: "ZXAYEMUL" has no zero
       {"negative-pointer"}},
      {"zero misc pointer", Patched([](AyCraft& c) { c.PutWord(14, 0); }), {"null-pointer"}},
      {"zero name pointer", Patched([](AyCraft& c) { c.PutWord(kTable, 0); }), {"null-pointer"}},
      {"zero data pointer",
       Patched([](AyCraft& c) { c.PutWord(kTable + 2, 0); }),
       {"null-pointer"}},
      {"song table at an odd position",
       Patched([&](AyCraft& c) {
         // A copy of the table at an odd position after the end, its pointers re-aimed.
         const std::size_t at = sound.size() + 1;
         // Pointers are relative to their fields, so copying the bytes would aim them elsewhere.
         // Each one is resolved to the position it leads to and written again from its new place;
         // four fields now point backwards from 165 on, which gives four negative pointers.
         for (std::size_t field = kTable; field < kTable + 8; field += 2) {
           c.Point(at + field - kTable,
                   ResolvePointer(field, DecodeBigEndian16(sound.data() + field)));
         }
         c.Point(18, static_cast<std::int64_t>(at));
       }),
       // The entries lie after the texts and records they point at.
       {"odd-position", "negative-pointer", "negative-pointer", "negative-pointer",
        "negative-pointer"}},
      {"text without its zero byte",
       Patched([&](AyCraft& c) {
         c.Resize(sound.size() + 3).PutBytes(sound.size(), "end");
         c.Point(14, static_cast<std::int64_t>(sound.size()));
       }),
       {"unterminated-text"}},
      {"song data record cut by the end",
       Patched(
           [&](AyCraft& c) { c.Point(kTable + 2, static_cast<std::int64_t>(sound.size()) - 10); }),
       {"record-past-end"}},
      {"more songs than the table holds",
       Patched([&](AyCraft& c) {
         // The table moved to the last 4 bytes of the file: room for song 0 only.
         const std::size_t at = sound.size();
         // Two fields of 2 bytes make one entry, while the header still counts two songs. The
         // reader reports the count and goes on with song 0, whose name and data pointers lead
         // backwards from the end of the file.
         for (std::size_t field = kTable; field < kTable + 4; field += 2) {
           c.Point(at + field - kTable,
                   ResolvePointer(field, DecodeBigEndian16(sound.data() + field)));
         }
         c.Point(18, static_cast<std::int64_t>(at));
       }),
       {"song-count-out-of-range", "negative-pointer", "negative-pointer"}},
      {"first song beyond the last",
       Patched([](AyCraft& c) { c.PutBytes(17, std::string(1, '\x02')); }),
       {"first-song-out-of-range"}},
      {"block list without its zero word",
       Patched([&](AyCraft& c) {
         // Song 1's list moved to the last 6 bytes: one entry, then the end of the file.
         const std::size_t at = sound.size() - 6;
         // The entry takes the bytes 158 to 164, over song 1's old data, which nothing else uses.
         // Its length is 0, so an offset that leads exactly to the end of the file adds no finding
         // and the missing zero word is the only one left.
         c.Put(at, BlockEntry{0x4000, 0, 0});
         c.Point(at + 4, static_cast<std::int64_t>(sound.size()));
         c.Point(kData0 + 14 + 12, static_cast<std::int64_t>(at));
       }),
       {"unterminated-block-list"}},
      {"block longer than the data left",
       Patched([&](AyCraft& c) { c.PutWord(kList1 + 2, 5000); }),
       {"block-past-end"}},
      {"block offset before the start",
       Patched([&](AyCraft& c) { c.Point(kList0 + 4, -100); }),
       {"negative-pointer", "pointer-outside-file"}},
      {"zero block offset",
       Patched([&](AyCraft& c) { c.PutWord(kList0 + 4, 0); }),
       {"null-pointer"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AyReadResult read = ReadAyFile(c.bytes);
    EXPECT_EQ(FindingNames(read), c.findings);
    // Only a cut header or a wrong tag leaves no file at all. Every other fault is reported while
    // the reader still returns what it could read.
    const bool file = c.findings != std::vector<std::string>{"truncated-header"} &&
                      c.findings != std::vector<std::string>{"bad-tag"};
    EXPECT_EQ(read.file.has_value(), file);
  }
}

TEST(AyReaderTest, FindingsNameWhatAndWhere) {
  AyCraft craft;
  craft.PutBytes(0, SoundFile()).PutWord(kTable + 4, 0);  // song 1's name pointer
  const AyReadResult read = ReadAyFile(craft.bytes());
  ASSERT_EQ(read.findings.size(), 1u);
  EXPECT_EQ(read.findings[0].code, ReadFindingCode::kNullPointer);
  EXPECT_EQ(read.findings[0].position, static_cast<std::int64_t>(kTable + 4));
  EXPECT_EQ(read.findings[0].song, 1);
  EXPECT_EQ(read.findings[0].subject, FindingSubject::kNamePointer);
  ASSERT_TRUE(read.file);
  EXPECT_FALSE(read.file->songs[1].name.present);
  EXPECT_EQ(read.file->songs[1].blocks.size(), 1u);  // the rest of the song is still read
}

// The words of the subjects, which the reports show: one for each, told apart, none for kNone.
TEST(AyReaderTest, SubjectTextsAreDistinct) {
  std::set<std::string_view> texts;
  // Starts at 1 to pass over kNone, whose text must be empty and would fail the first check. A
  // subject added without words of its own fails here, as does one that repeats another's.
  for (int i = 1; i < kFindingSubjectCount; ++i) {
    const std::string_view text = FindingSubjectText(static_cast<FindingSubject>(i));
    EXPECT_FALSE(text.empty()) << i;
    EXPECT_TRUE(texts.insert(text).second) << text;
  }
  EXPECT_TRUE(FindingSubjectText(FindingSubject::kNone).empty());
}

// A block list that never ends within reach of the cap: the reader stops at its limit.
TEST(AyReaderTest, BlockEntriesAreCapped) {
  AyCraft craft;
  craft.PutBytes(0, SoundFile());
  // Rounded up to an even position, since a list at an odd one could add a finding that this test
  // does not expect.
  const std::size_t list = craft.size() + (craft.size() % 2);
  const std::size_t entries = kMaxBlockEntries + 10;
  for (std::size_t i = 0; i < entries; ++i) {
    craft.Put(list + 6 * i, BlockEntry{0x8000, 0, 0});
    // Each empty block points just behind its own entry, a distance of 2. Left at 0, the offset
    // would be a null pointer, and such findings would mix with the ones about the cap.
    craft.Point(list + 6 * i + 4, static_cast<std::int64_t>(list + 6 * i + 6));
  }
  craft.PutWord(list + 6 * entries, 0);
  // Both songs' lists start there: the cap holds for the file, not per list.
  craft.Point(kData0 + 12, static_cast<std::int64_t>(list));
  craft.Point(kData0 + 14 + 12, static_cast<std::int64_t>(list));
  const AyReadResult read = ReadAyFile(craft.bytes());
  ASSERT_TRUE(read.file);
  EXPECT_EQ(read.file->songs[0].blocks.size(), kMaxBlockEntries);
  EXPECT_TRUE(read.file->songs[1].blocks.empty());
  // Song 0 uses up the whole allowance, so song 1 gets no entry even though its list is the same
  // one. A list left at the cap counts as not terminated, although a zero word does stand behind
  // the last entry, 10 past the limit.
  EXPECT_FALSE(read.file->songs[1].blockListTerminated);
  EXPECT_EQ(FindingNames(read), (std::vector<std::string>{"too-many-blocks", "too-many-blocks"}));
}

TEST(AyReaderTest, RipperBytesAreTheGapBeforeTheBlockData) {
  MemoryBlockFiles files;
  files.Put("f", "DATA");
  const std::string script = Script(
      {"ripper = packed by hand", "newsong", "songlength = 1", "codename = f", "codeaddress = 1"});
  const Result<std::string> image = BuildAyImage(script, files);
  ASSERT_TRUE(image.ok());
  const AyReadResult read = ReadAyFile(image.value());
  ASSERT_TRUE(read.file);
  EXPECT_EQ(read.file->ripper, "packed by hand");
  // The ripper text and the block data are the last things in the image: 14 bytes of "packed by
  // hand" and 4 of "DATA" make the 18 counted back from the end.
  EXPECT_EQ(read.file->ripperPosition, static_cast<std::int64_t>(image.value().size() - 18));

  // A text that no zero byte ends runs on over the block data to the end of the file: the gap
  // still ends the texts that end.
  AyCraft craft;
  craft.PutBytes(0, image.value());
  // Skipping the 7 bytes of "packed " makes misc begin inside the ripper text. With no zero byte
  // in the way it runs through "by hand" and "DATA" to the end, yet the gap must still be found
  // whole.
  craft.Point(kFieldOffset<&ModuleHeader::miscPtr>, read.file->ripperPosition + 7);
  const AyReadResult unterminated = ReadAyFile(craft.bytes());
  ASSERT_TRUE(unterminated.file);
  EXPECT_EQ(unterminated.file->misc.bytes, "by handDATA");
  EXPECT_EQ(unterminated.file->ripper, "packed by hand");

  // A gap after the block lists but before any text is not where a ripper text stands.
  const AyReadResult other =
      ReadAyFile(testing::LayOutFile(TwoSongs(), CraftedLayout::kTextsFirst));
  ASSERT_TRUE(other.file);
  EXPECT_TRUE(other.file->ripper.empty());
}

// The real files of public collections, when they are at hand: none may upset the reader, and
// the findings of the known faulty ones are the expected ones.
TEST(AyReaderTest, SampleFiles) {
  const std::filesystem::path samples = KESTRUNE_SAMPLES_DIR;
  if (!std::filesystem::is_directory(samples)) GTEST_SKIP() << "no folder " << samples;
  std::vector<std::filesystem::path> paths;
  for (const auto& entry : std::filesystem::directory_iterator(samples)) {
    if (entry.path().extension() == ".ay") paths.push_back(entry.path());
  }
  // A directory iterator gives no fixed order; sorting makes the printed lines come out alike from
  // run to run.
  std::sort(paths.begin(), paths.end());
  for (const std::filesystem::path& path : paths) {
    SCOPED_TRACE(path.filename().string());
    const std::string bytes = testing::ReadFile(path);
    const AyReadResult read = ReadAyFile(bytes);
    ASSERT_TRUE(read.file);
    std::string line =
        path.filename().string() + ": " + std::to_string(read.file->songs.size()) + " songs";
    for (const ReadFinding& finding : read.findings) {
      line += ", " + std::string(ReadFindingName(finding.code)) + " (song " +
              std::to_string(finding.song) + ", " +
              std::string(FindingSubjectText(finding.subject)) + ")";
    }
    std::printf("%s\n", line.c_str());
    const std::vector<std::string> names = FindingNames(read);
    const auto has = [&](const char* name) {
      return std::find(names.begin(), names.end(), name) != names.end();
    };
    // The faults the collection's notes name for these files.
    const std::map<std::string, std::string> expected = {
        {"zesarux__Spectrum-Demos__SMC1.ay", "pointer-outside-file"},
        {"spectrusty__nodes_of_yesod.ay", "odd-position"},
        {"zesarux__Spectrum-Demos__VooDooTest.ay", "null-pointer"},
        {"zesarux__CPC-Demos__ELYSEUM.ay", "block-past-end"},
    };
    // Only a file that is present is held to its entry, so a folder with fewer samples still
    // passes. The named finding must be among the file's findings; others beside it are allowed
    // and show in the printed line.
    if (const auto known = expected.find(path.filename().string()); known != expected.end()) {
      EXPECT_TRUE(has(known->second.c_str())) << known->second;
    }
  }
}

}  // namespace
}  // namespace kestrune
