// The reader of .ay files on any bytes: whatever they are, the reader ends, every text, block and
// region it returns lies within them, and what it follows and reports stays bounded.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "format/ay_reader.h"
#include "fuzz_target.h"

namespace {

bool Within(std::string_view part, std::string_view whole) {
  if (part.empty()) return true;
  const auto begin = reinterpret_cast<std::uintptr_t>(whole.data());
  const auto at = reinterpret_cast<std::uintptr_t>(part.data());
  return at >= begin && at + part.size() <= begin + whole.size();
}

void CheckText(const kestrune::AyText& text, std::string_view bytes) {
  FUZZ_CHECK(Within(text.bytes, bytes));
  if (!text.present) {
    FUZZ_CHECK(text.bytes.empty());
    return;
  }
  FUZZ_CHECK(text.position >= 0 && text.position < static_cast<std::int64_t>(bytes.size()));
  FUZZ_CHECK(text.bytes.find('\0') == std::string_view::npos);
}

void CheckReading(std::string_view bytes) {
  const kestrune::AyReadResult read = kestrune::ReadAyFile(bytes);
  if (!read.file) {
    FUZZ_CHECK(read.findings.size() == 1);
    return;
  }
  const kestrune::AyFile& file = *read.file;
  FUZZ_CHECK(file.songs.size() <= std::size_t{file.header.lastSong} + 1);
  CheckText(file.author, bytes);
  CheckText(file.misc, bytes);
  FUZZ_CHECK(Within(file.ripper, bytes));
  std::size_t blocks = 0;
  for (const kestrune::AySong& song : file.songs) {
    CheckText(song.name, bytes);
    for (const kestrune::AyBlock& block : song.blocks) {
      FUZZ_CHECK(Within(block.data, bytes));
      FUZZ_CHECK(block.data.size() <= block.entry.length);
      FUZZ_CHECK(block.entry.address != 0);
      ++blocks;
    }
  }
  FUZZ_CHECK(blocks <= kestrune::kMaxBlockEntries);
  // The header, the author, misc and the song table; per song its name, two records and its list;
  // the data of each block at most.
  FUZZ_CHECK(file.regions.size() <= 4 + 4 * file.songs.size() + blocks);
  for (const kestrune::AyRegion& region : file.regions) {
    const kestrune::ByteRange& range = region.bytes;
    FUZZ_CHECK(range.begin <= range.end);
    // Only the empty data of a block of no bytes may stand outside the file.
    FUZZ_CHECK((range.empty() && region.kind == kestrune::AyRegionKind::kBlockData) ||
               (range.begin >= 0 && range.end <= static_cast<std::int64_t>(bytes.size())));
    FUZZ_CHECK(region.song < static_cast<int>(file.songs.size()));
    if (region.kind == kestrune::AyRegionKind::kBlockData) {
      FUZZ_CHECK(region.song >= 0 && region.block >= 0);
      const kestrune::AyBlock& block = file.songs[static_cast<std::size_t>(region.song)]
                                           .blocks[static_cast<std::size_t>(region.block)];
      FUZZ_CHECK(range.begin == block.dataPosition);
      FUZZ_CHECK(range.size() == static_cast<std::int64_t>(block.data.size()));
    }
  }
  // A finding per pointer, record or block at most, a handful for each.
  FUZZ_CHECK(read.findings.size() <= 8 + 16 * file.songs.size() + 4 * blocks);
  for (const kestrune::ReadFinding& finding : read.findings) {
    FUZZ_CHECK(finding.position >= -32768);
    FUZZ_CHECK(finding.position <= static_cast<std::int64_t>(bytes.size()) + 32767);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckReading(bytes);
  return 0;
}
