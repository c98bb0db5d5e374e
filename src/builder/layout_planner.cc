#include "builder/layout_planner.h"

#include <algorithm>

#include "builder/build_errors.h"

namespace kestrune {
namespace {

constexpr std::int64_t kHeaderSize = kRecordSize<ModuleHeader>;
constexpr std::int64_t kSongEntrySize = kRecordSize<SongEntry>;
constexpr std::int64_t kSongDataSize = kRecordSize<SongData>;
constexpr std::int64_t kSongPointsSize = kRecordSize<SongPoints>;
constexpr std::int64_t kBlockEntrySize = kRecordSize<BlockEntry>;
constexpr std::int64_t kListEndSize = kBlockListEndSize;

// File positions of the written texts, which stand in pool order.
class StringPlacement {
 public:
  // Places the entries `used` (in any order, repeats allowed) from `cursor` on; returns the
  // position after the last.
  std::int64_t Place(const StringPool& pool, std::vector<std::int32_t> used, std::int64_t cursor) {
    indices_ = std::move(used);
    std::sort(indices_.begin(), indices_.end());
    indices_.erase(std::unique(indices_.begin(), indices_.end()), indices_.end());
    positions_.clear();
    for (const std::int32_t index : indices_) {
      positions_.push_back(cursor);
      cursor += static_cast<std::int64_t>(pool.at(index).size()) + 1;
    }
    return cursor;
  }

  // REQUIRES: `index` was among the entries placed.
  std::int64_t PositionOf(std::int32_t index) const {
    const auto at = std::lower_bound(indices_.begin(), indices_.end(), index);
    return positions_[static_cast<std::size_t>(at - indices_.begin())];
  }

  std::vector<std::int32_t>&& TakeIndices() && { return std::move(indices_); }

 private:
  std::vector<std::int32_t> indices_;
  std::vector<std::int64_t> positions_;
};

}  // namespace

Result<std::uint16_t> MakeRelativePointer(std::int64_t target, std::int64_t field) {
  const std::int64_t distance = target - field;
  if (distance > kMaxPointerDistance) return FailBuild(BuildErrorCode::kOffsetOutOfRange);
  return static_cast<std::uint16_t>(distance & 0xFFFF);
}

// Stores MakeRelativePointer(target, field) into `pointer`, or returns its failure.
#define KESTRUNE_SET_POINTER(pointer, target, field)                     \
  do {                                                                   \
    Result<std::uint16_t> made = MakeRelativePointer((target), (field)); \
    if (!made.ok()) return std::move(made).status();                     \
    (pointer) = made.value();                                            \
  } while (false)

Result<PlannedLayout> PlanLayout(const ModuleDescription& module, BlockFileSource& files) {
  const std::vector<SongDescriptor>& songs = module.songs;
  const auto song_count = static_cast<std::int64_t>(songs.size());
  const std::int64_t song_data_start = kHeaderSize + kSongEntrySize * song_count;
  const std::int64_t points_start = song_data_start + kSongDataSize * song_count;
  const std::int64_t block_lists_start = points_start + kSongPointsSize * song_count;

  PlannedLayout layout;
  ModuleHeader& header = layout.header;
  header.fileVersion = module.fileVersion;
  header.playerVersion = module.playerVersion;
  header.lastSong = static_cast<std::uint8_t>((song_count - 1) & 0xFF);
  header.firstSong = module.firstSong;
  header.songsPtr = static_cast<std::uint16_t>(kHeaderSize - kFieldOffset<&ModuleHeader::songsPtr>);

  layout.songEntries.resize(songs.size());
  layout.songData.resize(songs.size());
  layout.songPoints.resize(songs.size());
  for (std::int64_t i = 0; i < song_count; ++i) {
    KESTRUNE_SET_POINTER(layout.songEntries[i].dataPtr, song_data_start + kSongDataSize * i,
                         kHeaderSize + kSongEntrySize * i + kFieldOffset<&SongEntry::dataPtr>);
  }
  for (std::int64_t i = 0; i < song_count; ++i) {
    KESTRUNE_SET_POINTER(layout.songData[i].pointsPtr, points_start + kSongPointsSize * i,
                         song_data_start + kSongDataSize * i + kFieldOffset<&SongData::pointsPtr>);
  }
  std::int64_t cursor = block_lists_start;
  std::size_t block_count = 0;
  for (std::int64_t i = 0; i < song_count; ++i) {
    KESTRUNE_SET_POINTER(
        layout.songData[i].addressesPtr, cursor,
        song_data_start + kSongDataSize * i + kFieldOffset<&SongData::addressesPtr>);
    const std::size_t blocks = songs[i].blocks.size();
    cursor += kBlockEntrySize * static_cast<std::int64_t>(blocks) + kListEndSize;
    block_count += blocks;
  }
  for (std::size_t i = 0; i < songs.size(); ++i) {
    const SongDescriptor& song = songs[i];
    SongData& data = layout.songData[i];
    data.songLength = song.songLength;
    data.fadeLength = song.fadeLength;
    data.hiReg = song.hiReg;
    data.loReg = song.loReg;
    layout.songPoints[i] = SongPoints{song.stack, song.init, song.interrupt};
  }

  // The texts written are the author, the misc text and the song names, nothing else.
  std::vector<std::int32_t> used = {module.AuthorIndex, module.MiscIndex};
  used.reserve(songs.size() + 2);
  for (const SongDescriptor& song : songs) used.push_back(song.nameIndex);
  StringPlacement strings;
  cursor = strings.Place(module.strings, std::move(used), cursor);

  KESTRUNE_SET_POINTER(header.authorPtr, strings.PositionOf(module.AuthorIndex),
                       kFieldOffset<&ModuleHeader::authorPtr>);
  KESTRUNE_SET_POINTER(header.miscPtr, strings.PositionOf(module.MiscIndex),
                       kFieldOffset<&ModuleHeader::miscPtr>);
  for (std::int64_t i = 0; i < song_count; ++i) {
    KESTRUNE_SET_POINTER(layout.songEntries[i].namePtr, strings.PositionOf(songs[i].nameIndex),
                         kHeaderSize + kSongEntrySize * i + kFieldOffset<&SongEntry::namePtr>);
  }
  layout.writtenStrings = std::move(strings).TakeIndices();
  cursor += static_cast<std::int64_t>(module.RipperText.size());

  std::vector<std::int64_t> file_positions;
  file_positions.reserve(static_cast<std::size_t>(module.blockFiles.size()));
  layout.blockFileSizes.reserve(static_cast<std::size_t>(module.blockFiles.size()));
  for (std::int32_t f = 0; f < module.blockFiles.size(); ++f) {
    file_positions.push_back(cursor);
    Result<std::uint64_t> size = files.Measure(module.blockFiles.at(f));
    if (!size.ok()) return std::move(size).status();
    if (size.value() > kMaxBlockLength) return FailBuild(BuildErrorCode::kBlockFileTooLarge);
    layout.blockFileSizes.push_back(static_cast<std::uint16_t>(size.value()));
    cursor += static_cast<std::int64_t>(size.value());
  }

  layout.blockEntries.reserve(block_count);
  cursor = block_lists_start + kFieldOffset<&BlockEntry::offset>;
  for (const SongDescriptor& song : songs) {
    for (const SongBlock& block : song.blocks) {
      const auto file = static_cast<std::size_t>(block.fileIndex);
      BlockEntry entry;
      KESTRUNE_SET_POINTER(entry.offset, file_positions[file], cursor);
      const std::uint16_t size = layout.blockFileSizes[file];
      if (std::int64_t{block.address} + size > kAddressSpaceSize) {
        return FailBuild(BuildErrorCode::kAddressSpaceOverrun);
      }
      entry.address = block.address;
      entry.length = size;
      layout.blockEntries.push_back(entry);
      cursor += kBlockEntrySize;
    }
    cursor += kListEndSize;
  }
  return layout;
}

#undef KESTRUNE_SET_POINTER

}  // namespace kestrune
