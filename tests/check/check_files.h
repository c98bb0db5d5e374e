// The crafted .ay files the tests of kestrune-check break in one way each: a sound two-song file
// laid out as Kestrune does, and the smallest sound file of a given size.
#ifndef KESTRUNE_TESTS_CHECK_CHECK_FILES_H_
#define KESTRUNE_TESTS_CHECK_CHECK_FILES_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "format/ay_reader.h"
#include "format/ay_records.h"
#include "support/ay_craft.h"

namespace kestrune::testing {

// Two songs by "Composer": song 0 "First" (300 frames, fade 50) with blocks of 33 bytes at #8000
// and 2 bytes at #C000; song 1 "Second" (100 frames) with 7 bytes at #4000. Every init and
// interrupt is set, every pointer points forwards, nothing overlaps: no finding at all.
inline CraftedFile SoundTwoSongsDescription() {
  CraftedFile file;
  file.author = "Composer";
  file.misc = "Misc";
  CraftedSong first;
  first.name = "First";
  first.data.songLength = 300;
  first.data.fadeLength = 50;
  first.points = {0xF000, 0x8000, 0x8003};
  first.blocks = {{0x8000, std::string(33, 'a')}, {0xC000, "bb"}};
  CraftedSong second;
  second.name = "Second";
  second.data.songLength = 100;
  second.data.hiReg = 0x12;
  second.data.loReg = 0x34;
  second.points = {0xF000, 0x4000, 0x4003};
  second.blocks = {{0x4000, std::string(7, 'c')}};
  file.songs = {first, second};
  return file;
}

inline std::string SoundTwoSongs() {
  return LayOutFile(SoundTwoSongsDescription(), CraftedLayout::kRecordsTextsData);
}

// Positions in SoundTwoSongs(): the song table at 20, song data at 28 and 42, points at 56 and
// 62, song 0's list at 68 (entries at 68 and 74, its end at 80), song 1's at 82 (the entry, its
// end at 88), the texts from 90 ("Composer", "Misc", "First", "Second"), the block data from 117
// (33, 2 and 7 bytes): 159 bytes in all.
namespace sound {
inline constexpr std::size_t kTable = 20;
inline constexpr std::size_t kData0 = 28;
inline constexpr std::size_t kData1 = 42;
inline constexpr std::size_t kPoints0 = 56;
inline constexpr std::size_t kPoints1 = 62;
inline constexpr std::size_t kList0 = 68;
inline constexpr std::size_t kList1 = 82;
inline constexpr std::size_t kAuthor = 90;
inline constexpr std::size_t kBlockData0 = 117;
inline constexpr std::size_t kSize = 159;
inline constexpr std::size_t kEnd = 160;  // the first even position after the file
}  // namespace sound

// Moves the song table of `original`, `songs` entries long, to `at`: its entries copied there,
// each pointer aimed at its old target again, and the header's table pointer aimed at them.
inline AyCraft& MoveSongTable(AyCraft& craft, std::string_view original, std::size_t songs,
                              std::size_t at) {
  constexpr std::size_t kTablePointer = kFieldOffset<&ModuleHeader::songsPtr>;
  const std::int64_t table =
      ResolvePointer(kTablePointer, DecodeBigEndian16(original.data() + kTablePointer));
  for (std::size_t offset = 0; offset < songs * kRecordSize<SongEntry>; offset += 2) {
    const std::int64_t field = table + static_cast<std::int64_t>(offset);
    craft.Point(at + offset, ResolvePointer(field, DecodeBigEndian16(original.data() + field)));
  }
  return craft.Point(kTablePointer, static_cast<std::int64_t>(at));
}

// SoundTwoSongs() changed by `patch`, which receives the file in an AyCraft.
template <typename Patch>
std::string PatchedSound(Patch&& patch) {
  AyCraft craft;
  craft.PutBytes(0, SoundTwoSongs());
  patch(craft);
  return craft.bytes();
}

// The smallest sound layout, `size` bytes long (at least 53): one song, its name, the author and
// the misc text the one empty text at 52, one block at #8000 of the bytes from 53 to the end.
inline std::string MinimalFile(std::size_t size) {
  AyCraft craft;
  ModuleHeader header;
  craft.Put(0, header);
  craft.Point(kFieldOffset<&ModuleHeader::songsPtr>, 20);
  craft.Point(kFieldOffset<&ModuleHeader::authorPtr>, 52);
  craft.Point(kFieldOffset<&ModuleHeader::miscPtr>, 52);
  craft.Point(20, 52).Point(22, 24);
  SongData data;
  data.songLength = 100;
  craft.Put(24, data).Point(24 + kFieldOffset<&SongData::pointsPtr>, 38);
  craft.Point(24 + kFieldOffset<&SongData::addressesPtr>, 44);
  craft.Put(38, SongPoints{0xFFFF, 0x8000, 0x8003});
  craft.Put(44, BlockEntry{0x8000, static_cast<std::uint16_t>(size - 53), 0}).Point(48, 53);
  craft.PutWord(50, 0).PutText(52, "");
  craft.Resize(size);
  return craft.bytes();
}

}  // namespace kestrune::testing

#endif  // KESTRUNE_TESTS_CHECK_CHECK_FILES_H_
