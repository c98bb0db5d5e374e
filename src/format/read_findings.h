// What the reader of .ay files finds wrong or risky in a file, each kind with a stable name that
// reports and scripts can rely on, and what in the file each finding concerns.
//
// The stable names of the reader's kinds live here and nowhere else: kestrune-check's table of
// findings (check/inspect/check_findings.cc) takes them from ReadFindingName for its rows of the
// same meaning, and kestrune-unpack reports them as they are.
#ifndef KESTRUNE_FORMAT_READ_FINDINGS_H_
#define KESTRUNE_FORMAT_READ_FINDINGS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kestrune {

// The kinds of finding. Their names (ReadFindingName) are part of the programs' output: never
// rename one, only add.
enum class ReadFindingCode : std::uint8_t {
  kBadTag,                 // the file does not begin with "ZXAYEMUL"
  kTruncatedHeader,        // shorter than the 20-byte header
  kPointerOutsideFile,     // a pointer's target is not in the file
  kNegativePointer,        // top bit set; read signed, it points backwards
  kNullPointer,            // a zero pointer where a text or record is needed
  kOddPosition,            // a record of 16-bit fields at an odd position
  kUnterminatedText,       // no zero byte ends the text within the file
  kRecordPastEnd,          // a record runs past the end of the file
  kSongCountOutOfRange,    // the song table runs past the end
  kFirstSongOutOfRange,    // the first song is none of the songs
  kUnterminatedBlockList,  // no zero word ends a block list
  kBlockPastEnd,           // a block's data run past the end of the file
  kTooManyBlocks,          // more block entries than the reader follows
};

inline constexpr int kFindingCodeCount = static_cast<int>(ReadFindingCode::kTooManyBlocks) + 1;

inline constexpr std::array<std::string_view, kFindingCodeCount> kReadFindingNames = {
    "bad-tag",
    "truncated-header",
    "pointer-outside-file",
    "negative-pointer",
    "null-pointer",
    "odd-position",
    "unterminated-text",
    "record-past-end",
    "song-count-out-of-range",
    "first-song-out-of-range",
    "unterminated-block-list",
    "block-past-end",
    "too-many-blocks",
};

// The stable name of a finding code, e.g. "negative-pointer". Constant, for the tables built on
// these names.
constexpr std::string_view ReadFindingName(ReadFindingCode code) {
  return kReadFindingNames[static_cast<std::size_t>(code)];
}

// What in the file a finding concerns: a field, a pointer, a record, a text or a block's data.
// Findings carry this, never words: the words the reports show come from FindingSubjectText
// alone, and what a pointer leads to is told by which pointer it is.
enum class FindingSubject : std::uint8_t {
  kNone,  // the file as a whole, or nothing named
  kHeader,
  kFileTag,
  kFirstSong,
  kAuthor,
  kAuthorPointer,
  kMisc,
  kMiscPointer,
  kSongTable,
  kSongTablePointer,
  kName,
  kNamePointer,
  kSongData,
  kSongDataPointer,
  kPoints,
  kPointsPointer,
  kBlockList,
  kBlockListPointer,
  kBlockData,
  kBlockDataPointer,
};

inline constexpr int kFindingSubjectCount = static_cast<int>(FindingSubject::kBlockDataPointer) + 1;

// The words for a subject in a finding's message, e.g. "block data pointer"; empty for kNone.
// Part of the programs' output.
std::string_view FindingSubjectText(FindingSubject subject);

// One finding: its kind, the file position it concerns (the field, record or text), the song and
// block it belongs to (or kNone) and what in the file it concerns.
struct ReadFinding {
  static constexpr int kNone = -1;

  ReadFindingCode code = ReadFindingCode::kBadTag;
  std::int64_t position = 0;
  int song = kNone;
  int block = kNone;  // the entry's number in the song's block list
  FindingSubject subject = FindingSubject::kNone;
};

}  // namespace kestrune

#endif  // KESTRUNE_FORMAT_READ_FINDINGS_H_
