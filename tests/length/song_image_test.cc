// A song's records and blocks as a player starts them (SongImageOfRecords): the records taken as
// they are, the blocks asked for in their order, each cut at #FFFF.
#include "check/length/song_image.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::length::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes BytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Three blocks: 4 bytes at #8000, 2 bytes at #4000, and 32 bytes at #FFF0 of which 16 fit.
struct ThreeBlockSong {
  std::string low = "ABCD";
  std::string mid = "EF";
  std::string top = std::string(16, 'x') + std::string(16, 'y');
  AySong song;

  ThreeBlockSong() {
    song.points = {.stack = 0x7FFE, .init = 0, .interrupt = 0x8003};
    song.data.hiReg = 0x12;
    song.data.loReg = 0x34;
    song.blocks.push_back({.entry = {.address = 0x8000}, .data = low});
    song.blocks.push_back({.entry = {.address = 0x4000}, .data = mid});
    song.blocks.push_back({.entry = {.address = 0xFFF0}, .data = top});
  }
};

TEST(SongImageOfRecords, TakesTheRecordsAsTheyAre) {
  const ThreeBlockSong three;
  const SongImage image = check::SongImageOfRecords(three.song, 3);
  EXPECT_EQ(image.init, 0);  // the machine starts it at the first block's address
  EXPECT_EQ(image.interrupt, 0x8003);
  EXPECT_EQ(image.stack, 0x7FFE);
  EXPECT_EQ(image.hiReg, 0x12);
  EXPECT_EQ(image.loReg, 0x34);
}

TEST(SongImageOfRecords, LoadsTheBlocksAskedForInOrderCutAtTheTopOfMemory) {
  struct Case {
    std::size_t blocks;
    std::vector<std::uint16_t> addresses;
    std::vector<Bytes> bytes;
  };
  const std::vector<Case> cases = {
      {0, {}, {}},
      {1, {0x8000}, {BytesOf("ABCD")}},
      {2, {0x8000, 0x4000}, {BytesOf("ABCD"), BytesOf("EF")}},
      {3, {0x8000, 0x4000, 0xFFF0}, {BytesOf("ABCD"), BytesOf("EF"), Bytes(16, 'x')}},
      {9, {0x8000, 0x4000, 0xFFF0}, {BytesOf("ABCD"), BytesOf("EF"), Bytes(16, 'x')}},
  };
  const ThreeBlockSong three;
  for (const Case& c : cases) {
    SCOPED_TRACE("blocks " + std::to_string(c.blocks));
    const SongImage image = check::SongImageOfRecords(three.song, c.blocks);
    std::vector<std::uint16_t> addresses;
    std::vector<Bytes> bytes;
    for (const Block& block : image.blocks) {
      addresses.push_back(block.address);
      bytes.push_back(block.bytes);
    }
    EXPECT_EQ(addresses, c.addresses);
    EXPECT_EQ(bytes, c.bytes);
  }
}

TEST(SongImageOfRecords, KeepsABlockEndingAtTheTopWhole) {
  const std::string last = "LAST";
  AySong song;
  song.blocks.push_back({.entry = {.address = 0xFFFC}, .data = last});
  const SongImage image = check::SongImageOfRecords(song, 1);
  ASSERT_EQ(image.blocks.size(), 1u);
  EXPECT_EQ(image.blocks[0].bytes, BytesOf("LAST"));
}

}  // namespace
}  // namespace kestrune::length::testing
