// The inspection of one .ay file's bytes: what the reader finds in them, what the players make
// of it (the compatibility findings), how the blocks share the file's data and fill each song's
// memory, and which songs can be handed to libgme without putting it at risk.
//
// Plain library code on the core's reader: no output, no player, bounded work and memory for any
// input (the reader caps the block entries it follows; every derived table here is linear in the
// reader's regions, except the sharing of data, which takes a logarithm more: overlapping_ranges.h).
#ifndef KESTRUNE_CHECK_INSPECT_INSPECTION_H_
#define KESTRUNE_CHECK_INSPECT_INSPECTION_H_

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "check/inspect/check_findings.h"
#include "format/ay_reader.h"

namespace kestrune::check {

// A block of a song, by the numbers players count them from: song i of the file, entry j of its
// block list, both from 0.
struct BlockRef {
  int song = 0;
  int block = 0;
};

// The memory map of a song: one cell a KiB of the Z80's 64 KiB, each one of these characters.
inline constexpr int kMemoryMapCells = 64;
inline constexpr char kCellEmpty = '.';    // no byte of a block
inline constexpr char kCellPartial = '-';  // some bytes loaded
inline constexpr char kCellFull = '#';     // every byte loaded
inline constexpr char kCellOverlap = '!';  // two blocks of the song load bytes here

struct InspectedBlock {
  // The bytes players load into memory: the entry's length, cut at the data the file holds and
  // at address #FFFF.
  std::int64_t loaded = 0;
  // The other blocks, of this song or another, whose data overlap this one's in the file, and the
  // first of them in song and block order.
  int sharedCount = 0;
  static constexpr int kListedShares = 4;
  std::array<BlockRef, kListedShares> sharedWith{};
};

struct InspectedSong {
  std::vector<InspectedBlock> blocks;  // one per block of the reader's AySong
  // How many of them, from the first, libgme loads: all, or up to the one after whose entry
  // fewer than 8 bytes of the file are left (missing-file-data), where it stops.
  std::size_t libgmeBlocks = 0;
  std::array<char, kMemoryMapCells> memoryMap{};
  // The finding that keeps the song from libgme (an index into Inspection::findings): a song
  // table libgme refuses the file for (song-count-out-of-range), a record
  // or block data pointer that fails, no blocks, too many blocks. -1 when libgme can load it.
  int blockingFinding = -1;
};

struct Inspection {
  std::string_view bytes;
  AyReadResult read;                 // its views point into `bytes`
  std::vector<InspectedSong> songs;  // one per song of read.file
  std::vector<Finding> findings;     // file-wide ones first, then by song, each in order found

  // Whether song `song` of read.file can be handed to libgme.
  bool Loadable(int song) const {
    return read.file && song >= 0 && song < static_cast<int>(songs.size()) &&
           songs[static_cast<std::size_t>(song)].blockingFinding < 0;
  }
};

// Inspects `bytes`, which must outlive the result.
Inspection Inspect(std::string_view bytes);

// The finding kind that a reader's finding stands for: the reader's own name is kept wherever
// the check means the same, and a pointer's row depends on whether it points at a text, a record
// or block data.
FindingKind KindOfReadFinding(const ReadFinding& finding);

// The format's bounds that the findings test.
inline constexpr std::int64_t kZxTuneMinimumFileSize = 59;
inline constexpr std::int64_t kZxTuneDataLimit = 131072;
inline constexpr std::uint8_t kHighestKnownFileVersion = 2;
inline constexpr std::uint8_t kHighestKnownPlayerVersion = 3;
// libgme's block list needs this many bytes after each entry, or it stops there.
inline constexpr std::int64_t kLibgmeBytesAfterEntry = 8;
// libgme reads this many bytes at the start of a song's block list, or refuses the song.
inline constexpr std::int64_t kLibgmeBlockListBytes = 8;

}  // namespace kestrune::check

#endif  // KESTRUNE_CHECK_INSPECT_INSPECTION_H_
