/*
 * Walks the parsed file from header to blocks and emits one half-open range per part, neither
 * sorted nor merged, so parts that share bytes give repeated or overlapping ranges.
 */
#include "unpack/unreferenced_bytes.h"

namespace kestrune {
namespace {

void AddText(const AyText& text, std::vector<ByteRange>& ranges) {
  if (!text.present) return;
  // The zero byte counts only when the text has one: "abc" at 100 gives 100 to 104 with it, 100 to
  // 103 without.
  const auto length = static_cast<std::int64_t>(text.bytes.size()) + (text.terminated ? 1 : 0);
  ranges.push_back({text.position, text.position + length});
}

}  // namespace

std::vector<ByteRange> ReferencedRanges(const AyFile& file) {
  std::vector<ByteRange> ranges;
  ranges.push_back({0, static_cast<std::int64_t>(kRecordSize<ModuleHeader>)});
  AddText(file.author, ranges);
  AddText(file.misc, ranges);
  if (file.songTablePosition) {
    // Sized by the songs held in `file`, so with none the range is empty but still added.
    const auto table = static_cast<std::int64_t>(kRecordSize<SongEntry> * file.songs.size());
    ranges.push_back({*file.songTablePosition, *file.songTablePosition + table});
  }
  for (const AySong& song : file.songs) {
    AddText(song.name, ranges);
    if (song.dataPosition) {
      ranges.push_back({*song.dataPosition,
                        *song.dataPosition + static_cast<std::int64_t>(kRecordSize<SongData>)});
    }
    if (song.pointsPosition) {
      ranges.push_back({*song.pointsPosition,
                        *song.pointsPosition + static_cast<std::int64_t>(kRecordSize<SongPoints>)});
    }
    if (song.blockListPosition) {
      // A terminated list without blocks still covers its end marker.
      const auto list =
          static_cast<std::int64_t>(kRecordSize<BlockEntry> * song.blocks.size() +
                                    (song.blockListTerminated ? kBlockListEndSize : 0));
      ranges.push_back({*song.blockListPosition, *song.blockListPosition + list});
    }
    for (const AyBlock& block : song.blocks) {
      // A block without bytes adds no range, and its position goes unused.
      if (block.data.empty()) continue;
      ranges.push_back(
          {block.dataPosition, block.dataPosition + static_cast<std::int64_t>(block.data.size())});
    }
  }
  return ranges;
}

}  // namespace kestrune
