// The compatibility findings of kestrune-check: one table of every kind of finding, each with its
// stable code, its severity, the players it concerns and what it means for them. The codes of the
// kinds the reader finds are the reader's own names (format/read_findings.h), taken from there;
// the table spells only the codes of kestrune-check's own kinds.
//
// The severities: an error means a named player refuses the file or a song, crashes, or plays
// something other than the file describes; a warning is legal but risky, or players differ; a
// note is worth knowing and harms no player.
#ifndef KESTRUNE_CHECK_INSPECT_CHECK_FINDINGS_H_
#define KESTRUNE_CHECK_INSPECT_CHECK_FINDINGS_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "format/read_findings.h"

namespace kestrune::check {

enum class Severity : std::uint8_t { kNote, kWarning, kError };

// "note", "warning", "error".
std::string_view SeverityName(Severity severity);

// The players a finding concerns, as bits.
enum Player : std::uint16_t {
  kLibgme = 1 << 0,
  kZxTune = 1 << 1,
  kYm2149Rs = 1 << 2,
  kSpectrusty = 1 << 3,
  kOpenCp = 1 << 4,
  kOpenCpInfo = 1 << 5,  // OpenCP's info reader and its dumper, which read pointers unsigned
  kAmigaReaders = 1 << 6,
  kOtherPlayers = 1 << 7,
  kAllPlayers = 1 << 8,
  kKestrune = 1 << 9,  // the builder, for a script that does not build
};
inline constexpr int kPlayerCount = 10;

// The players' names in the order of the bits, e.g. "libgme", "ZXTune".
std::string_view PlayerName(int bit_index);

// One row of the table per kind of finding. A code may stand on two or three rows when the same
// fault matters differently for a text, a record, block data, the song table or a block of no
// bytes (null-pointer, pointer-outside-file); the rows then differ in severity and players, never
// in the code.
enum class FindingKind : std::uint8_t {
  // Of the file as a whole.
  kBadTag,
  kTruncatedHeader,
  kTooSmall,
  kUnknownFileVersion,
  kUnknownPlayerVersion,
  kFirstSongOutOfRange,
  kSongCountOutOfRange,
  kTooLargeForZxTune,
  // Pointers and records, as the reader finds them.
  kTextPointerOutsideFile,
  kRecordPointerOutsideFile,
  kBlockPointerOutsideFile,
  kTablePointerOutsideFile,
  kEmptyBlockPointerOutsideFile,
  kNegativePointer,
  kNullTextPointer,
  kNullRecordPointer,
  kNullBlockPointer,
  kNullTablePointer,
  kNullEmptyBlockPointer,
  kOddPosition,
  kUnterminatedText,
  kRecordPastEnd,
  kUnterminatedBlockList,
  kTooManyBlocks,
  // Texts.
  kNonAsciiText,
  // Songs and their blocks.
  kZeroLength,
  kInitZero,
  kInterruptZero,
  kNoBlocks,
  kBlockPastEnd,
  kMissingFileData,
  kEmptyBlockAtEnd,
  kBlockPastAddressSpace,
  kOverlappingBlocks,
  kBlockUnderPlayerStub,
  // What playing the songs with libgme showed.
  kPlayerRefuses,
  kPlayerCrash,
  kPlayerHang,
  // What kept the song length search (--length) from measuring a song.
  kLengthCrash,
  kLengthHang,
  // What kept kestrune-check from inspecting the file at all.
  kUnreadableFile,
  kUnreadableFolder,
  kFileTooLarge,
  kScriptError,
};
inline constexpr int kFindingKindCount = static_cast<int>(FindingKind::kScriptError) + 1;

struct FindingRule {
  FindingKind kind;
  std::string_view code;  // stable: never renamed, only added to
  Severity severity;
  std::uint16_t players;  // Player bits
  // What the finding means, for the players: one sentence without its full stop, used in every
  // message of this kind and in the manual's table.
  std::string_view meaning;
};

// The row of `kind`.
const FindingRule& RuleOf(FindingKind kind);

// Every row, in the order of FindingKind.
std::span<const FindingRule> AllRules();

// One finding in one file.
struct Finding {
  static constexpr std::int64_t kNoPosition = INT64_MIN;
  static constexpr int kNone = -1;

  FindingKind kind = FindingKind::kBadTag;
  std::int64_t position = kNoPosition;  // the file position concerned, when there is one
  int song = kNone;
  int block = kNone;  // the entry's number in the song's block list
  // What in the file is concerned (the block data pointer, a song's name), or kNone.
  FindingSubject subject = FindingSubject::kNone;
  // What a program said or did, for the findings of playing, reading or building ("signal 11",
  // libgme's error text, kestrune's report); empty for the others.
  std::string detail;

  const FindingRule& rule() const { return RuleOf(kind); }
  Severity severity() const { return rule().severity; }
};

// The message of a finding: where it is ("song 7, block 2, block data pointer"), the rule's
// meaning and the detail when there is one, e.g. "song 7, block 2, block data pointer: points
// outside the file; libgme crashes when the song starts". Appended to `out`.
void AppendFindingMessage(const Finding& finding, std::string& out);

// Where the finding is, e.g. "song 7, block 2, block data pointer"; nothing for a finding of the
// whole file. Plain ASCII without quotes or backslashes.
void AppendFindingPlace(const Finding& finding, std::string& out);

// The message as AppendFindingMessage puts it together, its rule's meaning appended by
// `append_meaning(out)` and its detail by `append_detail(out)`: for outputs that escape them.
template <typename AppendMeaning, typename AppendDetail>
void AppendFindingMessageWith(const Finding& finding, std::string& out,
                              const AppendMeaning& append_meaning,
                              const AppendDetail& append_detail) {
  const std::size_t start = out.size();
  AppendFindingPlace(finding, out);
  if (out.size() > start) out += ": ";
  append_meaning(out);
  if (!finding.detail.empty()) {
    out += ": ";
    append_detail(out);
  }
}

}  // namespace kestrune::check

#endif  // KESTRUNE_CHECK_INSPECT_CHECK_FINDINGS_H_
