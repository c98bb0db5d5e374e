#include "builder/layout_planner.h"

#include <algorithm>

#include "builder/ay_format.h"
#include "builder/build_errors.h"

namespace kestrune {
namespace {

// File positions of the used texts, which stand in pool order.
class StringPlacement {
 public:
  // Places every used entry of `pool` from `cursor` on; returns the position after the last.
  std::int64_t Place(const StringPool& pool, const std::vector<std::int32_t>& used,
                     std::int64_t cursor) {
    indices_ = used;
    std::sort(indices_.begin(), indices_.end());
    indices_.erase(std::unique(indices_.begin(), indices_.end()), indices_.end());
    positions_.clear();
    for (const std::int32_t index : indices_) {
      positions_.push_back(cursor);
      cursor += static_cast<std::int64_t>(pool.at(index).text.size()) + 1;
    }
    return cursor;
  }

  // REQUIRES: `index` was among the used entries.
  std::int64_t PositionOf(std::int32_t index) const {
    const auto at = std::lower_bound(indices_.begin(), indices_.end(), index);
    return positions_[static_cast<std::size_t>(at - indices_.begin())];
  }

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

Result<PlannedLayout> PlanLayout(ModuleDescription& module, BlockFileSource& files) {
  const auto songs = static_cast<std::int64_t>(module.StoredSongs());
  const std::int64_t song_data_start = kHeaderSize + kSongEntrySize * songs;
  const std::int64_t points_start = song_data_start + kSongDataSize * songs;
  const std::int64_t block_lists_start = points_start + kSongPointsSize * songs;

  module.header.songsPtr = static_cast<std::uint16_t>(kHeaderSize - kSongsPtrField);

  for (std::int64_t i = 0; i < songs; ++i) {
    KESTRUNE_SET_POINTER(module.songEntries[i].dataPtr, song_data_start + kSongDataSize * i,
                         kHeaderSize + kSongEntrySize * i + kDataPtrInEntry);
  }
  for (std::int64_t i = 0; i < songs; ++i) {
    KESTRUNE_SET_POINTER(module.songData[i].pointsPtr, points_start + kSongPointsSize * i,
                         song_data_start + kSongDataSize * i + kPointsPtrInData);
  }
  std::int64_t cursor = block_lists_start;
  for (std::int64_t i = 0; i < songs; ++i) {
    KESTRUNE_SET_POINTER(module.songData[i].addressesPtr, cursor,
                         song_data_start + kSongDataSize * i + kAddressesPtrInData);
    const auto blocks = static_cast<std::int64_t>(module.songDescriptors[i].blocks.size());
    cursor += kBlockEntrySize * blocks + kBlockListEndSize;
  }

  // The texts written are the author, the misc text and the song names, nothing else.
  std::vector<std::int32_t> used = {module.AuthorIndex, module.MiscIndex};
  for (const SongDescriptor& song : module.songDescriptors) used.push_back(song.nameIndex);
  for (const std::int32_t index : used) module.strings.MarkUsed(index);
  StringPlacement strings;
  cursor = strings.Place(module.strings, used, cursor);

  KESTRUNE_SET_POINTER(module.header.authorPtr, strings.PositionOf(module.AuthorIndex),
                       kAuthorPtrField);
  KESTRUNE_SET_POINTER(module.header.miscPtr, strings.PositionOf(module.MiscIndex), kMiscPtrField);
  for (std::int64_t i = 0; i < songs; ++i) {
    KESTRUNE_SET_POINTER(module.songEntries[i].namePtr,
                         strings.PositionOf(module.songDescriptors[i].nameIndex),
                         kHeaderSize + kSongEntrySize * i);
  }
  cursor += static_cast<std::int64_t>(module.RipperText.size());

  PlannedLayout layout;
  std::vector<std::int64_t> file_positions;
  file_positions.reserve(static_cast<std::size_t>(module.blockFiles.size()));
  layout.blockFileSizes.reserve(static_cast<std::size_t>(module.blockFiles.size()));
  for (std::int32_t f = 0; f < module.blockFiles.size(); ++f) {
    file_positions.push_back(cursor);
    Result<std::uint64_t> size = files.Measure(module.blockFiles.at(f));
    if (!size.ok()) return std::move(size).status();
    if (size.value() > kMaxBlockFileSize) return FailBuild(BuildErrorCode::kBlockFileTooLarge);
    layout.blockFileSizes.push_back(static_cast<std::uint16_t>(size.value()));
    cursor += static_cast<std::int64_t>(size.value());
  }

  cursor = block_lists_start + kOffsetInBlockEntry;
  for (SongDescriptor& song : module.songDescriptors) {
    for (BlockEntry& block : song.blocks) {
      const auto file = static_cast<std::size_t>(block.fileIndex);
      KESTRUNE_SET_POINTER(block.offset, file_positions[file], cursor);
      const std::uint16_t size = layout.blockFileSizes[file];
      if (std::int64_t{block.address} + size > kAddressSpaceSize) {
        return FailBuild(BuildErrorCode::kAddressSpaceOverrun);
      }
      block.length = size;
      cursor += kBlockEntrySize;
    }
    cursor += kBlockListEndSize;
  }
  return layout;
}

#undef KESTRUNE_SET_POINTER

}  // namespace kestrune
