// Reading any ZXAYEMUL file, not only those Kestrune writes: its header, songs, texts, records,
// block lists and block data, with every problem found on the way.
//
// The file is untrusted input. The reader never reads outside the bytes it is given, and its work
// and memory are bounded for any input: texts and block data are views into those bytes, records
// are decoded at most once per song, and the block entries it follows are capped
// (kMaxBlockEntries).
//
// Every pointer is resolved as players do: a signed 16-bit big-endian distance from the pointer
// field's own first byte. A pointer that resolves outside the file, or is zero where a text or
// record is needed, leaves that part absent and is reported; the rest of the file is still read.
#ifndef KESTRUNE_FORMAT_AY_READER_H_
#define KESTRUNE_FORMAT_AY_READER_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "format/ay_records.h"
#include "format/byte_range.h"
#include "format/read_findings.h"

namespace kestrune {

// A zero-terminated text of the file.
struct AyText {
  bool present = false;        // the pointer reached a position in the file
  std::int64_t position = -1;  // of its first byte, when present
  std::string_view bytes;      // without the terminator; empty when absent
  bool terminated = false;     // a zero byte ends it within the file
};

// One entry of a song's block list.
struct AyBlock {
  std::int64_t entryPosition = 0;  // of the block entry
  BlockEntry entry;                // as stored
  std::int64_t dataPosition = 0;   // offset field's position + the signed offset
  // The bytes of the file from dataPosition on, `entry.length` long or cut at the end of the
  // file; empty when dataPosition lies outside the file.
  std::string_view data;
};

struct AySong {
  std::int64_t entryPosition = 0;  // of its song table entry
  SongEntry entry;
  AyText name;
  std::optional<std::int64_t> dataPosition;  // of its SongData, when the pointer reached one
  SongData data;                             // as stored; defaults when absent
  std::optional<std::int64_t> pointsPosition;
  SongPoints points;
  std::optional<std::int64_t> blockListPosition;
  std::vector<AyBlock> blocks;  // in list order, up to the zero word
  bool blockListTerminated = false;
};

// What a region of the file holds.
enum class AyRegionKind : std::uint8_t {
  kRecord,     // the header, the song table, a song's data or points record
  kText,       // a text with its zero byte, or up to the end of the file when no zero byte ends it
  kBlockList,  // a song's block list: the entries read, and the zero word when one ends it
  kBlockData,  // a block's data, as far as the file holds them
};

// A part of the file that the header is or a pointer reached, as the reader read it.
struct AyRegion {
  AyRegionKind kind = AyRegionKind::kRecord;
  ByteRange bytes;
  int song = ReadFinding::kNone;   // the song it was read for; kNone for the file's own parts
  int block = ReadFinding::kNone;  // for block data: the entry's number in the song's list
};

struct AyFile {
  std::string_view bytes;  // the whole file, as given to ReadAyFile
  ModuleHeader header;
  AyText author;
  AyText misc;
  std::optional<std::int64_t> songTablePosition;
  // Song i of the header's lastSong + 1, as far as the song table lies within the file.
  std::vector<AySong> songs;
  // Every part read, once each time it was read, in the order read: the header, the author and
  // misc texts, the song table entries read, then for each song its name, song data, points,
  // block list and the data of each of its blocks in list order. A part that several pointers
  // reach (a text or data that songs share) stands once for each. A block of no bytes has an
  // empty region where its pointer leads, even outside the file; a block of bytes whose pointer
  // fails has none, nor has any other part whose pointer fails.
  std::vector<AyRegion> regions;
  // Bytes between the end of the last text and the first block data, when the file is laid out
  // with its texts before its block data and no other region in that gap: where Kestrune's
  // layout puts the ripper text. Empty otherwise.
  std::int64_t ripperPosition = -1;
  std::string_view ripper;
};

struct AyReadResult {
  std::optional<AyFile> file;         // absent when the bytes are no ZXAYEMUL file at all
  std::vector<ReadFinding> findings;  // in the order met; empty for a sound file
};

// The most block entries the reader follows in one file; a list beyond that is cut with
// too-many-blocks. Above what Kestrune's layout can hold (every entry's offset field within a
// pointer's reach of the block data: some 5,460 entries) and far above any real file.
//
// A fuzzing build follows 64, more than the largest file of the sample collections lists (40).
// Songs may share one list, so that 2 KiB of input can list all 8,192 entries, and every
// program's work grows with them, while past the first few dozen entries the code they run is
// the same again: such inputs took tens of milliseconds each under the sanitizers and most of a
// campaign. The cut is reached sooner. The corpora replay at the full limit in every other build.
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
inline constexpr std::size_t kMaxBlockEntries = 64;
#else
inline constexpr std::size_t kMaxBlockEntries = 8192;
#endif

// Decodes `bytes`. The result's views point into `bytes`, which must outlive it.
AyReadResult ReadAyFile(std::string_view bytes);

// The position a relative pointer stored as `value` in the field at `field` reaches.
constexpr std::int64_t ResolvePointer(std::int64_t field, std::uint16_t value) {
  return field + static_cast<std::int16_t>(value);
}

}  // namespace kestrune

#endif  // KESTRUNE_FORMAT_AY_READER_H_
