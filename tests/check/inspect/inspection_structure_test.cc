// What the inspection derives from a file's structure: the bytes each block loads, which blocks
// share data in the file, and each song's memory map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "builder/block_files.h"
#include "builder/pipeline.h"
#include "check/check_files.h"
#include "check/inspect/inspection.h"
#include "format/ay_reader.h"
#include "format/ay_records.h"
#include "support/script_text.h"

namespace kestrune::check {
namespace {

using testing::AyCraft;
using testing::PatchedSound;
namespace sound = testing::sound;

std::string Map(const InspectedSong& song) {
  return std::string(song.memoryMap.begin(), song.memoryMap.end());
}

// A map with `mark` in the cells listed, '.' in the others.
std::string MapWith(std::vector<std::pair<int, char>> marks) {
  std::string map(kMemoryMapCells, kCellEmpty);
  for (const auto& [cell, mark] : marks) map[static_cast<std::size_t>(cell)] = mark;
  return map;
}

TEST(InspectionStructureTest, MemoryMaps) {
  struct Case {
    std::string name;
    std::string bytes;
    int song;
    std::string map;
  };
  // Song 0's blocks: 33 bytes at #8000 and 2 at #C000, each a part of its KiB.
  const std::string sound = testing::SoundTwoSongs();
  testing::CraftedFile full = testing::SoundTwoSongsDescription();
  full.songs[0].blocks = {{0x8000, std::string(1024, 'x')}, {0x8400, std::string(1500, 'y')}};
  testing::CraftedFile overlapping = testing::SoundTwoSongsDescription();
  overlapping.songs[0].blocks = {{0x8000, std::string(2048, 'x')}, {0x8300, std::string(16, 'y')}};
  testing::CraftedFile top = testing::SoundTwoSongsDescription();
  top.songs[1].blocks = {{0xFC00, std::string(1024, 'z')}};
  const std::vector<Case> cases = {
      {"two small blocks", sound, 0, MapWith({{32, kCellPartial}, {48, kCellPartial}})},
      {"a whole KiB, then one and a half",
       testing::LayOutFile(full, testing::CraftedLayout::kRecordsTextsData), 0,
       MapWith({{32, kCellFull}, {33, kCellFull}, {34, kCellPartial}})},
      {"a block inside another",
       testing::LayOutFile(overlapping, testing::CraftedLayout::kRecordsTextsData), 0,
       MapWith({{32, kCellOverlap}, {33, kCellFull}})},
      {"the last KiB", testing::LayOutFile(top, testing::CraftedLayout::kRecordsTextsData), 1,
       MapWith({{63, kCellFull}})},
      // A block cut by the end of the file loads only the bytes there are.
      {"a block past the end of the file",
       PatchedSound([](AyCraft& c) { c.PutWord(sound::kList1 + 2, 5000); }), 1,
       MapWith({{16, kCellPartial}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Inspection inspection = Inspect(c.bytes);
    ASSERT_TRUE(inspection.read.file);
    EXPECT_EQ(Map(inspection.songs[static_cast<std::size_t>(c.song)]), c.map);
  }
}

TEST(InspectionStructureTest, LoadedBytes) {
  // Cut at the file's end: 7 bytes of the 5000 the entry gives.
  const Inspection cut =
      Inspect(PatchedSound([](AyCraft& c) { c.PutWord(sound::kList1 + 2, 5000); }));
  EXPECT_EQ(cut.songs[1].blocks[0].loaded, 7);
  // Cut at the top of memory: 2 of the 7 bytes at #FFFE.
  const Inspection top =
      Inspect(PatchedSound([](AyCraft& c) { c.PutWord(sound::kList1, 0xFFFE); }));
  EXPECT_EQ(top.songs[1].blocks[0].loaded, 2);
  // Data outside the file load nothing.
  const Inspection outside =
      Inspect(PatchedSound([](AyCraft& c) { c.Point(sound::kList1 + 4, 5000); }));
  EXPECT_EQ(outside.songs[1].blocks[0].loaded, 0);
}

// Blocks that name the same block file share its one copy in Kestrune's files; every block learns
// which others share its bytes, the first few in song and block order.
TEST(InspectionStructureTest, SharedData) {
  MemoryBlockFiles files;
  files.Put("shared.bin", std::string(64, 's'));
  files.Put("own.bin", std::string(16, 'o'));
  std::string script;
  for (int song = 0; song < 7; ++song) {
    script += testing::SongLines("shared.bin", "#8000");
    if (song == 2) script += "codename = own.bin\r\ncodeaddress = #9000\r\n";
  }
  const Result<std::string> image = BuildAyImage(script, files);
  ASSERT_TRUE(image.ok());
  const Inspection inspection = Inspect(image.value());
  ASSERT_EQ(inspection.songs.size(), 7u);
  const InspectedBlock& first = inspection.songs[0].blocks[0];
  EXPECT_EQ(first.sharedCount, 6);
  for (int k = 0; k < InspectedBlock::kListedShares; ++k) {
    EXPECT_EQ(first.sharedWith[static_cast<std::size_t>(k)].song, k + 1);
    EXPECT_EQ(first.sharedWith[static_cast<std::size_t>(k)].block, 0);
  }
  const InspectedBlock& third = inspection.songs[3].blocks[0];
  EXPECT_EQ(third.sharedCount, 6);
  EXPECT_EQ(third.sharedWith[0].song, 0);
  EXPECT_EQ(third.sharedWith[2].song, 2);
  EXPECT_EQ(third.sharedWith[3].song, 4);
  EXPECT_EQ(inspection.songs[2].blocks[1].sharedCount, 0);  // own.bin
}

// Data that overlap only in part are shared too; data that merely touch are not.
TEST(InspectionStructureTest, PartlySharedData) {
  const Inspection overlapping = Inspect(PatchedSound([](AyCraft& c) {
    // Song 1's 7 bytes moved to the last 3 bytes of song 0's first block and the next 4.
    c.Point(sound::kList1 + 4, sound::kBlockData0 + 30);
  }));
  EXPECT_EQ(overlapping.songs[1].blocks[0].sharedCount, 2);  // 0.0 and 0.1
  EXPECT_EQ(overlapping.songs[0].blocks[0].sharedCount, 1);
  const Inspection touching = Inspect(PatchedSound([](AyCraft& c) {
    c.Point(sound::kList1 + 4, sound::kBlockData0 + 35);  // right after 0.1
  }));
  EXPECT_EQ(touching.songs[1].blocks[0].sharedCount, 0);
}

// As many blocks as the reader follows, their data all starting at one place of the file, each one
// byte longer than the one before: every block overlaps every other, and each still learns how
// many and lists the first of them.
TEST(InspectionStructureTest, EveryBlockSharingWithEveryOther) {
  constexpr std::size_t kBlocks = kMaxBlockEntries - 2;
  constexpr std::size_t kTable = kRecordSize<ModuleHeader>;
  constexpr std::size_t kData = kTable + kRecordSize<SongEntry>;
  constexpr std::size_t kPoints = kData + kRecordSize<SongData>;
  constexpr std::size_t kList = kPoints + kRecordSize<SongPoints>;
  constexpr std::size_t kShared = 25000;  // within a pointer's reach of every entry
  AyCraft craft;
  craft.Put(0, ModuleHeader{}).Point(kFieldOffset<&ModuleHeader::songsPtr>, kTable);
  craft.Point(kTable + kFieldOffset<&SongEntry::dataPtr>, kData);
  SongData data;
  data.songLength = 100;
  craft.Put(kData, data);
  craft.Point(kData + kFieldOffset<&SongData::pointsPtr>, kPoints);
  craft.Point(kData + kFieldOffset<&SongData::addressesPtr>, kList);
  craft.Put(kPoints, SongPoints{0xF000, 0x8000, 0x8003});
  for (std::size_t b = 0; b < kBlocks; ++b) {
    const std::size_t entry = kList + b * kRecordSize<BlockEntry>;
    craft.Put(entry, BlockEntry{0x4000, static_cast<std::uint16_t>(b + 1), 0});
    craft.Point(entry + kFieldOffset<&BlockEntry::offset>, kShared);
  }
  craft.PutWord(kList + kBlocks * kRecordSize<BlockEntry>, 0);
  craft.Resize(std::max(craft.size(), kShared + kBlocks));

  const Inspection inspection = Inspect(craft.bytes());
  ASSERT_EQ(inspection.songs.size(), 1u);
  const std::vector<InspectedBlock>& blocks = inspection.songs[0].blocks;
  ASSERT_EQ(blocks.size(), kBlocks);
  struct Case {
    std::size_t block;
    std::vector<int> listed;
  };
  for (const Case& c :
       std::vector<Case>{{0, {1, 2, 3, 4}}, {2, {0, 1, 3, 4}}, {kBlocks - 1, {0, 1, 2, 3}}}) {
    SCOPED_TRACE(c.block);
    EXPECT_EQ(blocks[c.block].sharedCount, static_cast<int>(kBlocks) - 1);
    std::vector<int> listed;
    for (const BlockRef& other : blocks[c.block].sharedWith) {
      EXPECT_EQ(other.song, 0);
      listed.push_back(other.block);
    }
    EXPECT_EQ(listed, c.listed);
  }
}

}  // namespace
}  // namespace kestrune::check
