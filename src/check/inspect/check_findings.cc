/*
 * Holds a constant table that gives each kind of finding its code, severity, players and meaning,
 * and turns a single finding into text. Lookups index the table by the kind's enum value, so its
 * rows must stand in enum order; checks at compile time enforce this and make sure that the
 * reader's own finding names all occur. A finding's text has two independent parts: the message,
 * made of the row's meaning and the finding's detail, and the place, made of its song, block and
 * subject. Both are appended to a string the caller owns, and no state is kept between calls.
 */
#include "check/inspect/check_findings.h"

#include <array>

namespace kestrune::check {
namespace {

using enum FindingKind;
using enum Severity;

// The code of a row that means what the reader's finding `code` means: the reader's name.
constexpr std::string_view Reader(ReadFindingCode code) { return ReadFindingName(code); }

// The table. The players' behaviour behind each row is in the manual (docs/kestrune-check.1); the
// rows that libgme shows are checked against it in tests/interop/check_findings_gme_test.cc.
constexpr std::array<FindingRule, kFindingKindCount> kRules = {{
    {kBadTag, Reader(ReadFindingCode::kBadTag), kError, kAllPlayers,
     "the file does not begin with ZXAYEMUL, and no player takes it for an .ay file"},
    {kTruncatedHeader, Reader(ReadFindingCode::kTruncatedHeader), kError, kAllPlayers,
     "the file is shorter than the 20-byte header, and no player takes it"},
    {kTooSmall, "too-small", kError, kZxTune,
     "the file is shorter than 59 bytes, and ZXTune ignores it"},
    {kUnknownFileVersion, "unknown-file-version", kWarning, kLibgme,
     "file version above 2: libgme warns \"Unknown file version\""},
    {kUnknownPlayerVersion, "unknown-player-version", kWarning, kAllPlayers,
     "player version other than 0 to 3, the versions the format defines"},
    {kFirstSongOutOfRange, Reader(ReadFindingCode::kFirstSongOutOfRange), kError,
     kZxTune | kYm2149Rs,
     "the first song is none of the file's songs: ZXTune and ym2149-rs reject the file"},
    {kSongCountOutOfRange, Reader(ReadFindingCode::kSongCountOutOfRange), kError,
     kLibgme | kOtherPlayers,
     "the song table holds fewer songs than the header counts: libgme refuses the file (\"Missing "
     "track data\"), or where that table would be longer than the file lists every song and "
     "aborts on those beyond it"},
    {kTooLargeForZxTune, "too-large-for-zxtune", kError, kZxTune,
     "block data beyond the first 131072 bytes of the file, which is as far as ZXTune reads"},
    {kTextPointerOutsideFile, Reader(ReadFindingCode::kPointerOutsideFile), kWarning,
     kLibgme | kOtherPlayers,
     "points outside the file: libgme shows no text, other players read what lies there"},
    {kRecordPointerOutsideFile, Reader(ReadFindingCode::kPointerOutsideFile), kError,
     kLibgme | kOtherPlayers,
     "points outside the file: libgme says \"File data missing\" and the song does not start"},
    {kBlockPointerOutsideFile, Reader(ReadFindingCode::kPointerOutsideFile), kError,
     kLibgme | kOtherPlayers, "points outside the file: libgme crashes when the song starts"},
    {kTablePointerOutsideFile, Reader(ReadFindingCode::kPointerOutsideFile), kError,
     kLibgme | kOtherPlayers,
     "points outside the file: libgme refuses the file (\"Missing track data\")"},
    {kEmptyBlockPointerOutsideFile, Reader(ReadFindingCode::kPointerOutsideFile), kNote, kLibgme,
     "points outside the file, for a block of no bytes: libgme loads nothing from it and plays "
     "the song"},
    {kNegativePointer, Reader(ReadFindingCode::kNegativePointer), kWarning, kOpenCpInfo,
     "top bit set: signed readers (libgme, ZXTune, OpenCP, spectrusty, ym2149-rs) go backwards, "
     "the unsigned ones (OpenCP's info reader and dumper) forwards"},
    {kNullTextPointer, Reader(ReadFindingCode::kNullPointer), kNote, kLibgme,
     "zero: libgme takes the text as missing and shows none"},
    {kNullRecordPointer, Reader(ReadFindingCode::kNullPointer), kError, kLibgme,
     "zero: libgme takes the record as missing, says \"File data missing\" and the song does not "
     "start"},
    {kNullBlockPointer, Reader(ReadFindingCode::kNullPointer), kError, kLibgme,
     "zero: libgme takes the data as missing and crashes when the song starts"},
    {kNullTablePointer, Reader(ReadFindingCode::kNullPointer), kError, kLibgme,
     "zero: libgme takes the song table as missing and refuses the file (\"Missing track data\")"},
    {kNullEmptyBlockPointer, Reader(ReadFindingCode::kNullPointer), kNote, kLibgme,
     "zero, for a block of no bytes: libgme loads nothing from it and plays the song"},
    {kOddPosition, Reader(ReadFindingCode::kOddPosition), kWarning, kAmigaReaders,
     "16-bit fields at an odd position: the format requires two-byte alignment, and readers "
     "born on the Amiga fail"},
    {kUnterminatedText, Reader(ReadFindingCode::kUnterminatedText), kWarning, kAllPlayers,
     "no zero byte ends the text within the file: players read past the end or cut it"},
    {kRecordPastEnd, Reader(ReadFindingCode::kRecordPastEnd), kError, kLibgme | kOtherPlayers,
     "the record runs past the end of the file, or for a block list fewer than 8 bytes are left "
     "there: libgme says \"File data missing\" and the song does not start"},
    {kUnterminatedBlockList, Reader(ReadFindingCode::kUnterminatedBlockList), kError,
     kLibgme | kOtherPlayers,
     "no zero word ends the block list within the file: libgme leaves out its last block, "
     "other players read past the end"},
    {kTooManyBlocks, Reader(ReadFindingCode::kTooManyBlocks), kError, kAllPlayers,
     "more block entries than any real file has (8192 in a file): the rest is not inspected"},
    {kNonAsciiText, "non-ascii-text", kNote, kAllPlayers,
     "bytes above 127: players decode them as CP437, Latin-1 or UTF-8 and show different "
     "characters"},
    {kZeroLength, "zero-length", kWarning, kLibgme | kOtherPlayers,
     "song length 0: libgme plays 150 s, other players stop at once or never"},
    {kInitZero, "init-zero", kNote, kAllPlayers, "init 0: players call the first block's address"},
    {kInterruptZero, "interrupt-zero", kNote, kLibgme,
     "interrupt 0: libgme runs the IM 2 loop, which re-runs init every frame through the vector "
     "at I*256+255"},
    {kNoBlocks, "no-blocks", kError, kLibgme,
     "the song has no blocks: libgme says \"File data missing\" and the song does not start"},
    {kBlockPastEnd, Reader(ReadFindingCode::kBlockPastEnd), kWarning, kLibgme | kOtherPlayers,
     "the block is longer than the data left in the file: libgme warns \"Missing file data\", "
     "players load what is there"},
    {kMissingFileData, "missing-file-data", kWarning, kLibgme,
     "fewer than 8 bytes after a block entry: libgme warns \"Missing file data\" and loads no "
     "further block of the song"},
    {kEmptyBlockAtEnd, "empty-block-at-end", kError, kYm2149Rs | kZxTune,
     "a block of length 0 whose data pointer reaches the end of the file: ym2149-rs rejects the "
     "file, ZXTune skips the block"},
    {kBlockPastAddressSpace, "block-past-address-space", kWarning, kLibgme,
     "the block runs past address #FFFF: libgme warns \"Bad data block size\" and cuts it"},
    {kOverlappingBlocks, "overlapping-blocks", kWarning, kAllPlayers,
     "blocks of one song overlap in memory: the later block's bytes win where players load in "
     "list order"},
    {kBlockUnderPlayerStub, "block-under-player-stub", kWarning, kLibgme | kOtherPlayers,
     "the block covers #0000-#000D or #0038-#0039: libgme writes its start-up code over those "
     "bytes after loading the blocks, other players load the blocks last, so players differ"},
    {kPlayerRefuses, "player-refuses", kError, kLibgme, "libgme does not start the song"},
    {kPlayerCrash, "player-crash", kError, kLibgme,
     "libgme crashed or aborted while loading or playing the song"},
    {kPlayerHang, "player-hang", kError, kLibgme,
     "libgme did not finish playing the song within the time limit and was stopped"},
    {kLengthCrash, "length-crash", kWarning, 0,
     "the search for the song's length crashed in the Z80 emulator: the length is not measured"},
    {kLengthHang, "length-hang", kWarning, 0,
     "the search for the song's length did not finish within the time limit and was stopped: "
     "the length is not measured"},
    {kUnreadableFile, "unreadable-file", kError, 0, "the file cannot be read"},
    {kUnreadableFolder, "unreadable-folder", kError, 0, "the folder cannot be read"},
    {kFileTooLarge, "file-too-large", kError, 0,
     "the file is larger than the 1 MiB that kestrune-check reads, far beyond what the format's "
     "16-bit pointers reach: not inspected"},
    {kScriptError, "script-error", kError, kKestrune,
     "the script does not build, and kestrune reports"},
}};

// Runs in the compiler and compares each row's kind with its index, so two swapped rows, or one
// left out in the middle, give false. A row too many does not get this far, as the array's size is
// fixed at kFindingKindCount.
constexpr bool RowsInOrder() {
  for (int i = 0; i < kFindingKindCount; ++i) {
    // Compared as numbers, which requires the enum's values to run from 0 upwards without gaps.
    if (static_cast<int>(kRules[static_cast<std::size_t>(i)].kind) != i) return false;
  }
  return true;
}
// RuleOf takes a row by its index without looking at `kind`, so a misplaced row would give a
// finding the severity and text of another. A new kind therefore needs its row at the same place
// as in the enum.
static_assert(RowsInOrder(), "one row per FindingKind, in its order");

// Goes from the reader's names to the rows and not the other way, so rows with a code of their
// own, such as "too-small", are allowed. Several rows may share one reader name: the five for a
// pointer outside the file do, with severities from note to error depending on what the pointer
// leads to.
constexpr bool EveryReaderCodeHasARow() {
  for (const std::string_view name : kReadFindingNames) {
    bool found = false;
    // Matched by text, since a row stores the name and not the ReadFindingCode. Once true, `found`
    // stays true through the remaining rows.
    for (const FindingRule& rule : kRules) found = found || rule.code == name;
    if (!found) return false;
  }
  return true;
}
// A name added to the reader's list without a row here stops the compilation, instead of leaving a
// finding with no severity or meaning to report.
static_assert(EveryReaderCodeHasARow(), "every kind the reader finds stands in the table");

// Indexed by a player's bit number, not by its mask: the mask 4 is bit 2 and so gives "ym2149-rs".
// The order must follow the player bits, and a new name belongs at the place of its bit.
constexpr std::array<std::string_view, kPlayerCount> kPlayerNames = {
    "libgme",
    "ZXTune",
    "ym2149-rs",
    "spectrusty",
    "OpenCP",
    "OpenCP info reader and dumper",
    "Amiga-born readers",
    "other players",
    "all players",
    "kestrune"};

// Plain decimal, added behind what `out` already holds: 12 adds the two characters "12".
void AppendNumber(int value, std::string& out) { out += std::to_string(value); }

}  // namespace

// The view refers to a string literal, so it stays valid for the whole run.
std::string_view SeverityName(Severity severity) {
  switch (severity) {
    case kNote:
      return "note";
    case kWarning:
      return "warning";
    // Leaves the switch instead of returning, so that every path ends in a return; a value outside
    // the enum also reads as "error". There is no default label, which lets compilers warn about a
    // severity that has no case.
    case kError:
      break;
  }
  return "error";
}

// REQUIRES: 0 <= bit_index < kPlayerCount. A mask of several players has to be split into its bits
// first, with one call for each.
std::string_view PlayerName(int bit_index) {
  return kPlayerNames[static_cast<std::size_t>(bit_index)];
}

// A direct index, which the order check above makes valid. The row lives as long as the program,
// so the reference may be kept.
const FindingRule& RuleOf(FindingKind kind) { return kRules[static_cast<std::size_t>(kind)]; }

// A view of the table itself, in enum order; nothing is copied.
std::span<const FindingRule> AllRules() { return kRules; }

// Hands over the two parts as callbacks that append to the string they are given, and leaves it to
// AppendFindingMessageWith to call them. The meaning comes from the table row and is the same for
// each finding of a kind; the detail belongs to this finding alone.
void AppendFindingMessage(const Finding& finding, std::string& out) {
  AppendFindingMessageWith(
      finding, out, [&](std::string& text) { text += finding.rule().meaning; },
      [&](std::string& text) { text += finding.detail; });
}

// Joins the parts that are present in the order song, block, subject: song 2 and block 0 without a
// subject give "song 2, block 0". A finding with none of the three adds nothing.
void AppendFindingPlace(const Finding& finding, std::string& out) {
  // The caller's string may already hold text, so the length on entry, not zero, shows whether a
  // part has been written.
  const std::size_t start = out.size();
  // Adds the comma only when an earlier part exists. A finding with a block and no song thus
  // begins with "block", not with a comma.
  const auto separate = [&]() {
    if (out.size() > start) out += ", ";
  };
  // No separator is needed here, as the song is the first part that can be written.
  if (finding.song != Finding::kNone) {
    out += "song ";
    AppendNumber(finding.song, out);
  }
  if (finding.block != Finding::kNone) {
    separate();
    out += "block ";
    AppendNumber(finding.block, out);
  }
  // Comes last, so the comma before it depends on whether a song or a block was written.
  if (finding.subject != FindingSubject::kNone) {
    separate();
    out += FindingSubjectText(finding.subject);
  }
}

}  // namespace kestrune::check
