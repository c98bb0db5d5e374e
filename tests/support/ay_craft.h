// Making .ay files byte by byte for tests, with the format's own record encoders: records, texts
// and data are placed wherever a test wants them and pointers are aimed at their targets, so a
// test can lay a file out as other tools do, or break it in exactly one way.
#ifndef KESTRUNE_TESTS_SUPPORT_AY_CRAFT_H_
#define KESTRUNE_TESTS_SUPPORT_AY_CRAFT_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "format/ay_records.h"

namespace kestrune::testing {

class AyCraft {
 public:
  // Places `record` at `at`, growing the file with zero bytes where needed.
  template <typename Record>
  AyCraft& Put(std::size_t at, const Record& record) {
    Grow(at + kRecordSize<Record>);
    EncodeRecord(record, bytes_.data() + at);
    return *this;
  }
  AyCraft& PutBytes(std::size_t at, std::string_view bytes) {
    Grow(at + bytes.size());
    bytes.copy(bytes_.data() + at, bytes.size());
    return *this;
  }
  // A text and its terminating zero byte.
  AyCraft& PutText(std::size_t at, std::string_view text) {
    PutBytes(at, text);
    return PutBytes(at + text.size(), std::string_view("\0", 1));
  }
  AyCraft& PutWord(std::size_t at, std::uint16_t value) {
    Grow(at + 2);
    EncodeBigEndian16(bytes_.data() + at, value);
    return *this;
  }
  // Aims the pointer field at `field` at `target` (either side of it).
  AyCraft& Point(std::size_t field, std::int64_t target) {
    return PutWord(field, static_cast<std::uint16_t>(target - static_cast<std::int64_t>(field)));
  }
  // Makes the file exactly `size` bytes long.
  AyCraft& Resize(std::size_t size) {
    bytes_.resize(size, '\0');
    return *this;
  }

  const std::string& bytes() const { return bytes_; }
  std::size_t size() const { return bytes_.size(); }

 private:
  void Grow(std::size_t size) {
    if (bytes_.size() < size) bytes_.resize(size, '\0');
  }

  std::string bytes_;
};

// What a file says, independent of where it puts it: the input of LayOutFile.
struct CraftedBlock {
  std::uint16_t address = 0;
  std::string data;
};
struct CraftedSong {
  std::string name;
  SongData data;  // its pointers are filled in by LayOutFile
  SongPoints points;
  std::vector<CraftedBlock> blocks;
};
struct CraftedFile {
  std::uint8_t fileVersion = 0;
  std::uint8_t playerVersion = 0;
  std::uint8_t firstSong = 0;
  std::string author;
  std::string misc;
  std::vector<CraftedSong> songs;
};

// The orders in which files seen in collections arrange their parts.
enum class CraftedLayout {
  kRecordsTextsData,    // as Kestrune: header, song table, song data, points, lists, texts, data
  kTextsFirst,          // header, texts, then the records, lists and data
  kDataBeforeRecords,   // header, song table, block data, then the other records and texts
  kInterleavedPerSong,  // header, song table, then per song: data, points, list, name, blocks
  kPaddedToEvenFields,  // as the first, with a zero byte after each odd-length text
  kSharedData,          // as the first, with equal texts and equal block data placed once
  kUnreferencedBytes,   // as the first, with kCraftedPadding zero bytes after every part
};

// The bytes that kUnreferencedBytes puts after the song table, each song's records, each text
// and each block's data: nothing points at them.
inline constexpr std::size_t kCraftedPadding = 3;

// Lays `file` out in `layout`, every pointer aimed at its target.
// REQUIRES: every pointer's distance fits in a signed 16-bit number.
inline std::string LayOutFile(const CraftedFile& file, CraftedLayout layout) {
  AyCraft craft;
  const std::size_t songs = file.songs.size();
  ModuleHeader header;
  header.fileVersion = file.fileVersion;
  header.playerVersion = file.playerVersion;
  header.lastSong = static_cast<std::uint8_t>(songs - 1);
  header.firstSong = file.firstSong;
  craft.Put(0, header);
  const std::size_t table = kRecordSize<ModuleHeader>;
  craft.Point(kFieldOffset<&ModuleHeader::songsPtr>, static_cast<std::int64_t>(table));
  const bool pad = layout == CraftedLayout::kPaddedToEvenFields;
  const bool share = layout == CraftedLayout::kSharedData;
  // Gaps stay even, so that the records after them do.
  const std::size_t gap = layout == CraftedLayout::kUnreferencedBytes ? kCraftedPadding : 0;
  std::size_t cursor = table + songs * kRecordSize<SongEntry> + gap + gap % 2;
  std::map<std::string, std::size_t> placed_texts, placed_data;  // for kSharedData

  const auto place_text = [&](std::string_view text, std::size_t field) {
    if (share) {
      const auto placed = placed_texts.find(std::string(text));
      if (placed != placed_texts.end()) {
        craft.Point(field, static_cast<std::int64_t>(placed->second));
        return;
      }
      placed_texts.emplace(text, cursor);
    }
    craft.PutText(cursor, text);
    craft.Point(field, static_cast<std::int64_t>(cursor));
    cursor += text.size() + 1 + gap;
    if (pad && cursor % 2 != 0) ++cursor;
  };
  const auto place_texts = [&]() {
    place_text(file.author, kFieldOffset<&ModuleHeader::authorPtr>);
    place_text(file.misc, kFieldOffset<&ModuleHeader::miscPtr>);
    for (std::size_t i = 0; i < songs; ++i) {
      place_text(file.songs[i].name, table + i * kRecordSize<SongEntry>);
    }
  };
  std::vector<std::size_t> data_at(songs), points_at(songs), list_at(songs);
  // Records stay at even positions after an odd gap; the byte added is one more nothing uses.
  const auto even = [&]() { cursor += gap % 2; };
  const auto place_data = [&](std::size_t i) {
    data_at[i] = cursor;
    craft.Point(table + i * kRecordSize<SongEntry> + kFieldOffset<&SongEntry::dataPtr>,
                static_cast<std::int64_t>(cursor));
    cursor += kRecordSize<SongData> + gap;
    even();
  };
  const auto place_points = [&](std::size_t i) {
    points_at[i] = cursor;
    craft.Put(cursor, file.songs[i].points);
    cursor += kRecordSize<SongPoints> + gap;
    even();
  };
  const auto place_list = [&](std::size_t i) {
    list_at[i] = cursor;
    cursor += file.songs[i].blocks.size() * kRecordSize<BlockEntry> + kBlockListEndSize + gap;
    even();
    SongData data = file.songs[i].data;
    data.pointsPtr = static_cast<std::uint16_t>(points_at[i] -
                                                (data_at[i] + kFieldOffset<&SongData::pointsPtr>));
    data.addressesPtr = static_cast<std::uint16_t>(
        list_at[i] - (data_at[i] + kFieldOffset<&SongData::addressesPtr>));
    craft.Put(data_at[i], data);
  };
  // As Kestrune writes them: every song's data record, then every points record, then the lists.
  const auto place_records_grouped = [&]() {
    for (std::size_t i = 0; i < songs; ++i) place_data(i);
    for (std::size_t i = 0; i < songs; ++i) place_points(i);
    for (std::size_t i = 0; i < songs; ++i) place_list(i);
  };
  const auto place_blocks = [&](std::size_t i) {
    for (std::size_t j = 0; j < file.songs[i].blocks.size(); ++j) {
      const CraftedBlock& block = file.songs[i].blocks[j];
      const std::size_t entry = list_at[i] + j * kRecordSize<BlockEntry>;
      craft.Put(entry, BlockEntry{block.address, static_cast<std::uint16_t>(block.data.size()), 0});
      const std::size_t field = entry + kFieldOffset<&BlockEntry::offset>;
      if (share) {
        const auto placed = placed_data.find(block.data);
        if (placed != placed_data.end()) {
          craft.Point(field, static_cast<std::int64_t>(placed->second));
          continue;
        }
        placed_data.emplace(block.data, cursor);
      }
      craft.Point(field, static_cast<std::int64_t>(cursor));
      craft.PutBytes(cursor, block.data);
      cursor += block.data.size() + gap;
      craft.Resize(std::max(cursor, craft.size()));
    }
    craft.PutWord(list_at[i] + file.songs[i].blocks.size() * kRecordSize<BlockEntry>, 0);
  };

  switch (layout) {
    case CraftedLayout::kRecordsTextsData:
    case CraftedLayout::kPaddedToEvenFields:
    case CraftedLayout::kSharedData:
    case CraftedLayout::kUnreferencedBytes:
      place_records_grouped();
      place_texts();
      for (std::size_t i = 0; i < songs; ++i) place_blocks(i);
      break;
    case CraftedLayout::kTextsFirst:
      place_texts();
      if (cursor % 2 != 0) ++cursor;
      place_records_grouped();
      for (std::size_t i = 0; i < songs; ++i) place_blocks(i);
      break;
    case CraftedLayout::kDataBeforeRecords: {
      // The lists' places are fixed first so that the data can come before them.
      const std::size_t data_start = cursor;
      std::size_t data_size = 0;
      for (const CraftedSong& song : file.songs) {
        for (const CraftedBlock& block : song.blocks) data_size += block.data.size();
      }
      cursor = data_start + data_size + (data_size % 2);
      place_records_grouped();
      place_texts();
      const std::size_t end = cursor;
      cursor = data_start;
      for (std::size_t i = 0; i < songs; ++i) place_blocks(i);
      craft.Resize(std::max(end, craft.size()));
      break;
    }
    case CraftedLayout::kInterleavedPerSong:
      place_text(file.author, kFieldOffset<&ModuleHeader::authorPtr>);
      place_text(file.misc, kFieldOffset<&ModuleHeader::miscPtr>);
      for (std::size_t i = 0; i < songs; ++i) {
        if (cursor % 2 != 0) ++cursor;
        place_data(i);
        place_points(i);
        place_list(i);
        place_text(file.songs[i].name, table + i * kRecordSize<SongEntry>);
        place_blocks(i);
      }
      break;
  }
  return craft.bytes();
}

}  // namespace kestrune::testing

#endif  // KESTRUNE_TESTS_SUPPORT_AY_CRAFT_H_
