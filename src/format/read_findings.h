// What the reader of .ay files finds wrong or risky in a file, each kind with a stable name that
// reports and scripts can rely on.
#ifndef KESTRUNE_FORMAT_READ_FINDINGS_H_
#define KESTRUNE_FORMAT_READ_FINDINGS_H_

#include <cstdint>
#include <string_view>

namespace kestrune {

// The kinds of finding. Their names (ReadFindingName) are part of the programs' output: never
// rename one, only add.
enum class ReadFindingCode : std::uint8_t {
  kBadTag,                 // "bad-tag": the file does not begin with "ZXAYEMUL"
  kTruncatedHeader,        // "truncated-header": shorter than the 20-byte header
  kPointerOutsideFile,     // "pointer-outside-file": a pointer's target is not in the file
  kNegativePointer,        // "negative-pointer": top bit set; read signed, it points backwards
  kNullPointer,            // "null-pointer": a zero pointer where a text or record is needed
  kOddPosition,            // "odd-position": a record of 16-bit fields at an odd position
  kUnterminatedText,       // "unterminated-text": no zero byte ends the text within the file
  kRecordPastEnd,          // "record-past-end": a record runs past the end of the file
  kSongCountOutOfRange,    // "song-count-out-of-range": the song table runs past the end
  kFirstSongOutOfRange,    // "first-song-out-of-range": the first song is none of the songs
  kUnterminatedBlockList,  // "unterminated-block-list": no zero word ends a block list
  kBlockPastEnd,           // "block-past-end": a block's data run past the end of the file
  kTooManyBlocks,          // "too-many-blocks": more block entries than the reader follows
};

inline constexpr int kFindingCodeCount = static_cast<int>(ReadFindingCode::kTooManyBlocks) + 1;

// The stable name of a finding code, e.g. "negative-pointer".
std::string_view ReadFindingName(ReadFindingCode code);

// One finding: its kind, the file position it concerns (the field, record or text), the song and
// block it belongs to (or kNone) and a short fixed text naming what is concerned, e.g. "name
// pointer" or "block data".
struct ReadFinding {
  static constexpr int kNone = -1;

  ReadFindingCode code = ReadFindingCode::kBadTag;
  std::int64_t position = 0;
  int song = kNone;
  int block = kNone;      // the entry's number in the song's block list
  std::string_view what;  // a text with static storage
};

}  // namespace kestrune

#endif  // KESTRUNE_FORMAT_READ_FINDINGS_H_
