/*
 * Finds the position of each record, text and block file by moving a cursor through the planned
 * file, and turns those positions into the 16-bit distances that the records store. The order is
 * header, song entries, song data, points, block lists, texts, ripper text, block contents. Where
 * the block contents stand depends on the measured sizes and on all that comes before them. The
 * block entries, though earlier in the file, are therefore filled in by a second walk over the
 * lists, once those positions are known.
 */
#include "builder/layout_planner.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "base/notation.h"
#include "base/printable.h"
#include "builder/build_errors.h"
#include "builder/hint_text.h"

namespace kestrune {
namespace {

// Signed and 64 bits wide, so that positions and distances are worked out in full before one is
// narrowed to a 16-bit field.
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
    // Sorted and without repeats, the indices give the writing order and also the key for the
    // binary search in PositionOf: {5, 2, 5} becomes {2, 5}.
    indices_ = std::move(used);
    std::sort(indices_.begin(), indices_.end());
    indices_.erase(std::unique(indices_.begin(), indices_.end()), indices_.end());
    positions_.clear();
    for (const std::int32_t index : indices_) {
      positions_.push_back(cursor);
      // The extra byte is for the zero that ends a text: 5 characters placed at 100 fill 100 to
      // 105, and the next text starts at 106.
      cursor += static_cast<std::int64_t>(pool.at(index).size()) + 1;
    }
    return cursor;
  }

  // REQUIRES: `index` was among the entries placed.
  std::int64_t PositionOf(std::int32_t index) const {
    // The search lands on the index itself only if it was placed; for another one it would give a
    // neighbour's position or run past the end.
    const auto at = std::lower_bound(indices_.begin(), indices_.end(), index);
    return positions_[static_cast<std::size_t>(at - indices_.begin())];
  }

  // Callable on an rvalue alone, because the caller moves away the list that PositionOf searches;
  // PlanLayout does so after the last text pointer is set.
  std::vector<std::int32_t>&& TakeIndices() && { return std::move(indices_); }

 private:
  std::vector<std::int32_t> indices_;
  // Runs parallel to indices_: positions_[k] is where the text with index indices_[k] begins.
  std::vector<std::int64_t> positions_;
};

// Sets `pointer` to MakeRelativePointer(target, field); its failure says what `target()` names
// and by how much the file is too large there.
template <typename Target>
Status SetPointer(std::uint16_t& pointer, std::int64_t target, std::int64_t field, Target&& what) {
  Result<std::uint16_t> made = MakeRelativePointer(target, field);
  if (made.ok()) {
    pointer = made.value();
    return Status();
  }
  Status failure = std::move(made).status();
  // `what` is called on this path alone, so no label is built for a pointer that fits. For a
  // target at 40000 and a field at 100 the hint says 39900 - 32767 = 7133 bytes.
  failure.AddHint("cannot reach " + what() + " from its pointer at position " +
                  std::to_string(field) + ": it lies " +
                  std::to_string(target - field - kMaxPointerDistance) +
                  " bytes beyond the 32767 a pointer reaches");
  return failure;
}

// "song 2, block 0", the first block that names block file `file`.
std::string FirstUseOf(const ModuleDescription& module, std::int32_t file) {
  for (std::size_t i = 0; i < module.songs.size(); ++i) {
    const std::vector<SongBlock>& blocks = module.songs[i].blocks;
    for (std::size_t j = 0; j < blocks.size(); ++j) {
      if (blocks[j].fileIndex == file) {
        return SongLabel(module, i) + ", block " + std::to_string(j);
      }
    }
  }
  return "no block";
}

}  // namespace

Result<std::uint16_t> MakeRelativePointer(std::int64_t target, std::int64_t field) {
  const std::int64_t distance = target - field;
  // The limit is inclusive: a distance of 32767 passes and 32768 fails.
  if (distance > kMaxPointerDistance) return FailBuild(BuildErrorCode::kOffsetOutOfRange);
  return static_cast<std::uint16_t>(distance & 0xFFFF);
}

Result<PlannedLayout> PlanLayout(const ModuleDescription& module, BlockFileSource& files) {
  const std::vector<SongDescriptor>& songs = module.songs;
  const auto song_count = static_cast<std::int64_t>(songs.size());
  // These three starts follow from the song count alone, so the loops below can point at records
  // whose contents are not set yet.
  const std::int64_t song_data_start = kHeaderSize + kSongEntrySize * song_count;
  const std::int64_t points_start = song_data_start + kSongDataSize * song_count;
  const std::int64_t block_lists_start = points_start + kSongPointsSize * song_count;

  PlannedLayout layout;
  ModuleHeader& header = layout.header;
  header.fileVersion = module.fileVersion;
  header.playerVersion = module.playerVersion;
  // Stores the last song's index, not the count, so that the 256 songs CheckModule allows still
  // fit in a byte, as 255.
  header.lastSong = static_cast<std::uint8_t>((song_count - 1) & 0xFF);
  header.firstSong = module.firstSong;
  // Counted from the field itself, not from the start of the file. The entries follow the header
  // directly, so the distance is shorter than the header and needs no range check.
  header.songsPtr = static_cast<std::uint16_t>(kHeaderSize - kFieldOffset<&ModuleHeader::songsPtr>);

  layout.songEntries.resize(songs.size());
  layout.songData.resize(songs.size());
  layout.songPoints.resize(songs.size());
  // Gives back a callable instead of a text, which puts off composing the label until a pointer
  // fails. The inner lambda copies `record` and `i`, since these parameters are gone by the time
  // it runs.
  const auto record_of = [&](const char* record, std::int64_t i) {
    return [&module, record, i] {
      return std::string(record) + " of " + SongLabel(module, static_cast<std::size_t>(i));
    };
  };
  for (std::int64_t i = 0; i < song_count; ++i) {
    KESTRUNE_RETURN_IF_ERROR(
        SetPointer(layout.songEntries[i].dataPtr, song_data_start + kSongDataSize * i,
                   kHeaderSize + kSongEntrySize * i + kFieldOffset<&SongEntry::dataPtr>,
                   record_of("the song data", i)));
  }
  // Kept apart from the loop above, so that a song data pointer out of reach in a late song is
  // reported before a points pointer of an early one.
  for (std::int64_t i = 0; i < song_count; ++i) {
    KESTRUNE_RETURN_IF_ERROR(
        SetPointer(layout.songData[i].pointsPtr, points_start + kSongPointsSize * i,
                   song_data_start + kSongDataSize * i + kFieldOffset<&SongData::pointsPtr>,
                   record_of("the points", i)));
  }
  std::int64_t cursor = block_lists_start;
  std::size_t block_count = 0;
  for (std::int64_t i = 0; i < song_count; ++i) {
    KESTRUNE_RETURN_IF_ERROR(
        SetPointer(layout.songData[i].addressesPtr, cursor,
                   song_data_start + kSongDataSize * i + kFieldOffset<&SongData::addressesPtr>,
                   record_of("the block list", i)));
    const std::size_t blocks = songs[i].blocks.size();
    // A song's list takes room for its entries and its end mark, and the next song's list begins
    // right behind it.
    cursor += kBlockEntrySize * static_cast<std::int64_t>(blocks) + kListEndSize;
    block_count += blocks;
  }
  // Plain copies that cannot fail, so their place between the pointer steps does not change which
  // problem is reported first.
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
  // Songs that share a name index repeat it here; Place drops the repeats, and their name pointers
  // then lead to one text.
  for (const SongDescriptor& song : songs) used.push_back(song.nameIndex);
  StringPlacement strings;
  cursor = strings.Place(module.strings, std::move(used), cursor);

  KESTRUNE_RETURN_IF_ERROR(SetPointer(header.authorPtr, strings.PositionOf(module.AuthorIndex),
                                      kFieldOffset<&ModuleHeader::authorPtr>,
                                      [] { return std::string("the author text"); }));
  KESTRUNE_RETURN_IF_ERROR(SetPointer(header.miscPtr, strings.PositionOf(module.MiscIndex),
                                      kFieldOffset<&ModuleHeader::miscPtr>,
                                      [] { return std::string("the misc text"); }));
  for (std::int64_t i = 0; i < song_count; ++i) {
    KESTRUNE_RETURN_IF_ERROR(
        SetPointer(layout.songEntries[i].namePtr, strings.PositionOf(songs[i].nameIndex),
                   kHeaderSize + kSongEntrySize * i + kFieldOffset<&SongEntry::namePtr>,
                   record_of("the name", i)));
  }
  layout.writtenStrings = std::move(strings).TakeIndices();
  // Counted without an end byte, unlike the texts above, and no pointer is set to it.
  cursor += static_cast<std::int64_t>(module.RipperText.size());

  std::vector<std::int64_t> file_positions;
  file_positions.reserve(static_cast<std::size_t>(module.blockFiles.size()));
  layout.blockFileSizes.reserve(static_cast<std::size_t>(module.blockFiles.size()));
  for (std::int32_t f = 0; f < module.blockFiles.size(); ++f) {
    // Noted before the size is added. An empty file takes no room, so the file after it gets the
    // same position.
    file_positions.push_back(cursor);
    const std::string_view name = module.blockFiles.at(f);
    Result<std::uint64_t> size = files.Measure(name);
    if (!size.ok()) {
      Status failure = std::move(size).status();
      // Only a build error is told which block names the file; an I/O failure is passed on as it
      // came.
      if (failure.kind() == FailureKind::kBuild) {
        failure.AddHint("block file " + Printable(name) + " is named by " + FirstUseOf(module, f));
      }
      return failure;
    }
    // Must come before the narrowing to 16 bits below, which would turn 65536 into 0.
    if (size.value() > kMaxBlockLength) {
      Status failure = FailBuild(BuildErrorCode::kBlockFileTooLarge);
      failure.AddHint("block file " + Printable(name) + " (named by " + FirstUseOf(module, f) +
                      ") is " + std::to_string(size.value()) +
                      " bytes; a block holds at most 65535");
      return failure;
    }
    layout.blockFileSizes.push_back(static_cast<std::uint16_t>(size.value()));
    cursor += static_cast<std::int64_t>(size.value());
  }

  layout.blockEntries.reserve(block_count);
  // Back to the first block list, but set on the offset field inside the entry, as pointers are
  // measured from their own field. From here the cursor must take the same steps as in the first
  // walk, or the distances would no longer match the lists.
  cursor = block_lists_start + kFieldOffset<&BlockEntry::offset>;
  for (std::size_t i = 0; i < songs.size(); ++i) {
    const SongDescriptor& song = songs[i];
    for (std::size_t j = 0; j < song.blocks.size(); ++j) {
      const SongBlock& block = song.blocks[j];
      const auto file = static_cast<std::size_t>(block.fileIndex);
      const auto block_label = [&] {
        return SongLabel(module, i) + ", block " + std::to_string(j) + " (" +
               Printable(module.blockFiles.at(block.fileIndex)) + ")";
      };
      BlockEntry entry;
      // Blocks that name the same file share one copy of its content; their offsets still differ,
      // since each is measured from its own entry.
      KESTRUNE_RETURN_IF_ERROR(SetPointer(entry.offset, file_positions[file], cursor,
                                          [&] { return "the data of " + block_label(); }));
      const std::uint16_t size = layout.blockFileSizes[file];
      // A block may end exactly at the top of memory: at #FFF0, 16 bytes pass and 17 fail.
      if (std::int64_t{block.address} + size > kAddressSpaceSize) {
        Status failure = FailBuild(BuildErrorCode::kAddressSpaceOverrun);
        failure.AddHint(block_label() + ": " + std::to_string(size) + " bytes at " +
                        HexAddress(block.address) + " end at " +
                        HexAddress(std::int64_t{block.address} + size - 1) +
                        ", beyond #FFFF, the top of memory");
        return failure;
      }
      entry.address = block.address;
      entry.length = size;
      layout.blockEntries.push_back(entry);
      cursor += kBlockEntrySize;
    }
    // Steps over the end mark, which takes room in the file although blockEntries holds nothing
    // for it.
    cursor += kListEndSize;
  }
  return layout;
}

}  // namespace kestrune
