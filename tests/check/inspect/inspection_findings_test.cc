// The compatibility findings, one crafted file per rule: each file breaks a sound file in one way
// and must give exactly the findings of that rule, no more.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/check_files.h"
#include "check/inspect/inspection.h"
#include "format/read_findings.h"

namespace kestrune::check {
namespace {

using testing::AyCraft;
using testing::MoveSongTable;
using testing::PatchedSound;
namespace sound = testing::sound;

// Lists the codes in the order of the findings and keeps duplicates, so a comparison with it fixes
// the order and number of findings too. Several rows of the rule table share one code, so it says
// nothing about severity.
std::vector<std::string> Codes(const Inspection& inspection) {
  std::vector<std::string> codes;
  for (const Finding& finding : inspection.findings) codes.emplace_back(finding.rule().code);
  return codes;
}

TEST(InspectionFindingsTest, TheSoundFilesHaveNone) {
  // The local string and the namespace alias may share the name `sound`: before `::` the language
  // looks only for namespaces and types, so sound::kSize still finds the constant.
  const std::string sound = testing::SoundTwoSongs();
  // The patches in these tests write at the fixed positions in sound::, so a change in the layout
  // of the file must show here first. Otherwise they would hit other fields and fail for reasons
  // hard to trace.
  ASSERT_EQ(sound.size(), sound::kSize);
  const Inspection inspection = Inspect(sound);
  // Stops the test here if nothing was read, as the lines below dereference the file.
  ASSERT_TRUE(inspection.read.file);
  EXPECT_TRUE(inspection.findings.empty()) << ::testing::PrintToString(Codes(inspection));
  const AyFile& file = *inspection.read.file;
  EXPECT_EQ(file.songs[0].dataPosition, sound::kData0);
  EXPECT_EQ(file.songs[1].dataPosition, sound::kData1);
  EXPECT_EQ(file.songs[0].pointsPosition, sound::kPoints0);
  EXPECT_EQ(file.songs[1].pointsPosition, sound::kPoints1);
  EXPECT_EQ(file.songs[0].blockListPosition, sound::kList0);
  EXPECT_EQ(file.songs[1].blockListPosition, sound::kList1);
  EXPECT_EQ(file.author.position, sound::kAuthor);
  EXPECT_EQ(file.songs[0].blocks[0].dataPosition, sound::kBlockData0);
  EXPECT_TRUE(inspection.Loadable(0));
  EXPECT_TRUE(inspection.Loadable(1));
  // 59 bytes is the smallest size without a finding: the table of cases below expects too-small
  // for 58. The two together fix the limit from both sides.
  EXPECT_TRUE(Inspect(testing::MinimalFile(59)).findings.empty());
}

// One file and the codes it must give, in order. Empty `codes` demand a file without findings,
// which the cases use for values just inside a limit, such as file version 2 beside 3.
struct Case {
  std::string name;
  std::string bytes;
  std::vector<std::string> codes;
};

TEST(InspectionFindingsTest, OneFileForEachRule) {
  const std::string sound = testing::SoundTwoSongs();
  // 159, the first position after the last byte, so a text pointer aimed there is already outside
  // the file. A song data record at size - 10 has 10 of its 14 bytes left and is cut.
  const auto size = static_cast<std::int64_t>(sound.size());
  // Writes one byte, not a word: the file version at 8, the player version at 9 and the first song
  // at 17 each have a neighbour that a word would overwrite.
  const auto header_byte = [&](std::size_t at, int value) {
    return PatchedSound(
        [&](AyCraft& c) { c.PutBytes(at, std::string(1, static_cast<char>(value))); });
  };
  // Song 1's block has 7 bytes, so it fills `address` to address + 6: #FFF9 ends exactly at #FFFF,
  // while #FFFE runs past it. In the stub cases #000D-#0013 is reported and #000E-#0014 is not,
  // which makes #000D the last byte of the lower part. In the same way #0038 and #0039 belong to
  // the upper part, and #0037 and #003A do not.
  const auto song1_block_at = [&](std::uint16_t address) {
    return PatchedSound([&](AyCraft& c) { c.PutWord(sound::kList1, address); });
  };
  // Song 1's block list moved to the end of the file: its one entry, the zero word and 5 bytes of
  // data, 7 bytes after the entry.
  const std::string list_at_end = PatchedSound([&](AyCraft& c) {
    const std::size_t at = sound::kEnd;
    // Put writes the whole entry with a zero pointer, so Point must come after it. The entry takes
    // 160 to 165, the zero word 166 and 167, the data 168 to 172. From the entry's end at 166 that
    // leaves 7 bytes, one fewer than the 8 that libgme reads at a block list.
    c.Put(at, BlockEntry{0x4000, 5, 0}).Point(at + 4, at + 8).PutWord(at + 6, 0);
    c.PutBytes(at + 8, "ccccc").Point(sound::kData1 + 12, static_cast<std::int64_t>(at));
  });
  // This layout puts the block data last, so the data of an empty block added to the end of the
  // last song's list start exactly at the end of the file.
  testing::CraftedFile empty_last = testing::SoundTwoSongsDescription();
  empty_last.songs[1].blocks.push_back({0x5000, ""});
  // Song 1's records copied far into the file, each within a pointer's reach of the one before,
  // and its block's data from 96000 to 136000, past the first 131072 bytes.
  const std::string large = PatchedSound([&](AyCraft& c) {
    // A pointer counts from its own position and reaches at most 32767 bytes forwards, so the way
    // to 96000 needs steps: 26 to 32000, 32012 to 64000, 64004 to 96000. All positions are even
    // and all steps go forwards, so neither odd-position nor negative-pointer joins the one
    // finding wanted.
    constexpr std::size_t kData = 32000, kPoints = 32100, kList = 64000, kBlock = 96000;
    // Pointers are relative, so those in a copied record no longer meet their targets. The copy
    // comes first, then the pointers at kData + 10 and kData + 12 are aimed anew.
    c.PutBytes(kData, sound.substr(sound::kData1, 14)).Point(sound::kTable + 6, kData);
    c.PutBytes(kPoints, sound.substr(sound::kPoints1, 6)).Point(kData + 10, kPoints);
    // 40000 bytes from #4000 end at 56383, below #FFFF, so the block is long enough to pass 131072
    // in the file without passing the end of the address space.
    c.Put(kList, BlockEntry{0x4000, 40000, 0}).Point(kList + 4, kBlock).PutWord(kList + 6, 0);
    c.Point(kData + 12, kList).Resize(kBlock + 40000);
  });

  // Side effects of a patch are expected in full. A table moved to the end has its entries
  // pointing backwards, two pointers for each song: two negative-pointer findings for one entry,
  // four for two. Song 0's first block fills #8000 to #8020, so a second one at #8010 overlaps it
  // and one at #8021 only touches it.
  const std::vector<Case> cases = {
      {"empty", "", {"truncated-header", "too-small"}},
      {"header cut", sound.substr(0, 19), {"truncated-header", "too-small"}},
      {"not ZXAYEMUL", "ZXAYEMUX" + sound.substr(8), {"bad-tag"}},
      {"58 bytes", testing::MinimalFile(58), {"too-small"}},
      {"file version 3", header_byte(8, 3), {"unknown-file-version"}},
      {"file version 2", header_byte(8, 2), {}},
      {"player version 4", header_byte(9, 4), {"unknown-player-version"}},
      {"player version 3", header_byte(9, 3), {}},
      {"first song 2 of 2", header_byte(17, 2), {"first-song-out-of-range"}},
      {"more songs than the table holds",
       // The table moved to the end of the file: room for song 0 only.
       PatchedSound([&](AyCraft& c) { MoveSongTable(c, sound, 1, sound::kEnd); }),
       {"song-count-out-of-range", "negative-pointer", "negative-pointer"}},
      {"block data beyond 131072 bytes", large, {"too-large-for-zxtune"}},
      {"author pointer beyond the end",
       PatchedSound([&](AyCraft& c) { c.Point(12, size); }),
       {"pointer-outside-file"}},
      {"song data pointer beyond the end",
       PatchedSound([&](AyCraft& c) { c.Point(sound::kTable + 6, size + 2); }),
       {"pointer-outside-file"}},
      {"block data pointer before the start",
       PatchedSound([&](AyCraft& c) { c.Point(sound::kList0 + 4, -100); }),
       {"negative-pointer", "pointer-outside-file"}},
      {"misc pointer backwards, into the file",
       PatchedSound([&](AyCraft& c) { c.Point(14, 0); }),
       {"negative-pointer"}},
      {"zero misc pointer", PatchedSound([](AyCraft& c) { c.PutWord(14, 0); }), {"null-pointer"}},
      {"zero song data pointer",
       PatchedSound([](AyCraft& c) { c.PutWord(sound::kTable + 2, 0); }),
       {"null-pointer"}},
      {"zero block data pointer",
       PatchedSound([](AyCraft& c) { c.PutWord(sound::kList0 + 4, 0); }),
       {"null-pointer"}},
      {"song table at an odd position",
       PatchedSound([&](AyCraft& c) { MoveSongTable(c, sound, 2, sound::kEnd + 1); }),
       {"odd-position", "negative-pointer", "negative-pointer", "negative-pointer",
        "negative-pointer"}},
      {"misc text without its zero byte",
       PatchedSound([&](AyCraft& c) { c.PutBytes(sound::kSize, "end").Point(14, size); }),
       {"unterminated-text"}},
      {"song data cut by the end",
       PatchedSound([&](AyCraft& c) { c.Point(sound::kTable + 2, size - 10); }),
       {"record-past-end"}},
      {"song 1's list without its zero word, at the end",
       PatchedSound([&](AyCraft& c) {
         // Counts back from 160, not from the size 159, so that the list starts at an even
         // position. The entry at 154 overwrites song 1's old block data, which its new list no
         // longer uses.
         const std::size_t at = sound::kEnd - 6;
         // The entry has length 0 and its data pointer names 160, the end of the file. For an
         // empty block this gives empty-block-at-end, not pointer-outside-file.
         c.Resize(sound::kEnd).Put(at, BlockEntry{0x4000, 0, 0}).Point(at + 4, sound::kEnd);
         c.Point(sound::kData1 + 12, static_cast<std::int64_t>(at));
       }),
       // libgme reads 8 bytes at a block list: it refuses the song, and reads no entry of it.
       {"record-past-end", "empty-block-at-end"}},
      {"song 1's list of two entries without its zero word, at the end",
       PatchedSound([&](AyCraft& c) {
         // Two entries fill 148 to 159. At 148 there are 12 bytes, enough for the 8 read at the
         // start of a list, but after the first entry only 6 remain, hence missing-file-data.
         // Bytes 148 to 151 belong to song 0's block data; only their content changes, so song 0
         // gains no finding.
         const std::size_t at = sound::kEnd - 12;
         c.Resize(sound::kEnd).Put(at, BlockEntry{0x4000, 0, 0}).Point(at + 4, sound::kEnd);
         c.Put(at + 6, BlockEntry{0x5000, 0, 0}).Point(at + 10, sound::kEnd);
         c.Point(sound::kData1 + 12, static_cast<std::int64_t>(at));
       }),
       {"unterminated-block-list", "empty-block-at-end", "missing-file-data",
        "empty-block-at-end"}},
      {"song 1's list of one entry and its zero word, at the end",
       PatchedSound([&](AyCraft& c) {
         // One entry and the zero word fill 152 to 159, exactly 8 bytes, so the list itself can be
         // read and record-past-end does not appear. After the entry only the 2 bytes of the zero
         // word are left.
         const std::size_t at = sound::kEnd - 8;
         c.Resize(sound::kEnd).Put(at, BlockEntry{0x4000, 0, 0}).Point(at + 4, sound::kEnd);
         c.PutWord(at + 6, 0).Point(sound::kData1 + 12, static_cast<std::int64_t>(at));
       }),
       {"empty-block-at-end", "missing-file-data"}},
      {"block longer than the data left",
       PatchedSound([](AyCraft& c) { c.PutWord(sound::kList1 + 2, 5000); }),
       {"block-past-end"}},
      {"author with a byte above 127",
       PatchedSound([](AyCraft& c) { c.PutBytes(sound::kAuthor + 1, "\xE9"); }),
       {"non-ascii-text"}},
      {"song 1 of length 0",
       PatchedSound([](AyCraft& c) { c.PutWord(sound::kData1 + 4, 0); }),
       {"zero-length"}},
      {"song 1's init 0",
       PatchedSound([](AyCraft& c) { c.PutWord(sound::kPoints1 + 2, 0); }),
       {"init-zero"}},
      {"song 1's interrupt 0",
       PatchedSound([](AyCraft& c) { c.PutWord(sound::kPoints1 + 4, 0); }),
       {"interrupt-zero"}},
      {"song 1's list only its zero word",
       PatchedSound([](AyCraft& c) { c.PutWord(sound::kList1, 0); }),
       {"no-blocks"}},
      {"2 bytes after song 1's last entry", list_at_end, {"missing-file-data"}},
      {"an empty last block, its data at the end",
       LayOutFile(empty_last, testing::CraftedLayout::kRecordsTextsData),
       {"empty-block-at-end"}},
      {"song 1's block at #FFFE, 7 bytes", song1_block_at(0xFFFE), {"block-past-address-space"}},
      {"song 1's block at #FFF9, 7 bytes", song1_block_at(0xFFF9), {}},
      {"song 0's second block inside its first",
       PatchedSound([](AyCraft& c) { c.PutWord(sound::kList0 + 6, 0x8010); }),
       {"overlapping-blocks"}},
      {"song 0's blocks side by side",
       PatchedSound([](AyCraft& c) { c.PutWord(sound::kList0 + 6, 0x8021); }),
       {}},
      {"block #0008-#000E", song1_block_at(0x0008), {"block-under-player-stub"}},
      {"block #000D-#0013", song1_block_at(0x000D), {"block-under-player-stub"}},
      {"block #000E-#0014", song1_block_at(0x000E), {}},
      {"block #0031-#0037", song1_block_at(0x0031), {}},
      {"block #0032-#0038", song1_block_at(0x0032), {"block-under-player-stub"}},
      {"block #0039-#003F", song1_block_at(0x0039), {"block-under-player-stub"}},
      {"block #003A-#0040", song1_block_at(0x003A), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Codes(Inspect(c.bytes)), c.codes);
  }
}

// A pointer's row, and so its severity, follows from what it points at; the songs that libgme
// cannot load safely are kept from it by the finding that says why.
TEST(InspectionFindingsTest, PointerFindingsByTheirTarget) {
  // Adds what the codes alone can't show: the severity of the row chosen, and for each song, by
  // its index, whether it may still be loaded.
  struct PointerCase {
    std::string name;
    std::string bytes;
    Severity severity;
    std::vector<bool> loadable;
  };
  // A zero pointer to a text is a note and stops no song, while one to a song's points, block list
  // or block data is an error that stops that song alone. Position 5000 lies far beyond the 159
  // bytes.
  const std::vector<PointerCase> cases = {
      {"zero misc pointer",
       PatchedSound([](AyCraft& c) { c.PutWord(14, 0); }),
       Severity::kNote,
       {true, true}},
      {"zero name pointer of song 1",
       PatchedSound([](AyCraft& c) { c.PutWord(sound::kTable + 4, 0); }),
       Severity::kNote,
       {true, true}},
      {"zero points pointer of song 1",
       PatchedSound([](AyCraft& c) { c.PutWord(sound::kData1 + 10, 0); }),
       Severity::kError,
       {true, false}},
      {"zero block list pointer of song 0",
       PatchedSound([](AyCraft& c) { c.PutWord(sound::kData0 + 12, 0); }),
       Severity::kError,
       {false, true}},
      {"zero block data pointer of song 1",
       PatchedSound([](AyCraft& c) { c.PutWord(sound::kList1 + 4, 0); }),
       Severity::kError,
       {true, false}},
      {"misc pointer beyond the end",
       PatchedSound([](AyCraft& c) { c.Point(14, 5000); }),
       Severity::kWarning,
       {true, true}},
      {"song 1's block data pointer beyond the end",
       PatchedSound([](AyCraft& c) { c.Point(sound::kList1 + 4, 5000); }),
       Severity::kError,
       {true, false}},
  };
  for (const PointerCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Inspection inspection = Inspect(c.bytes);
    // Exactly one finding is needed before findings[0] is read, and it makes 0 the only index that
    // a stopped song's blockingFinding can name.
    ASSERT_EQ(inspection.findings.size(), 1u) << ::testing::PrintToString(Codes(inspection));
    EXPECT_EQ(inspection.findings[0].severity(), c.severity);
    for (std::size_t song = 0; song < c.loadable.size(); ++song) {
      EXPECT_EQ(inspection.Loadable(static_cast<int>(song)), c.loadable[song]) << song;
      if (!c.loadable[song]) {
        EXPECT_EQ(inspection.songs[song].blockingFinding, 0);
      }
    }
  }
}

// The songs beyond those that can be loaded: no blocks, or more block entries than the reader
// follows.
TEST(InspectionFindingsTest, SongsKeptFromLibgme) {
  // The zero word replaces the address of song 1's only entry, so the list ends before its first
  // block.
  const Inspection no_blocks =
      Inspect(PatchedSound([](AyCraft& c) { c.PutWord(sound::kList1, 0); }));
  EXPECT_TRUE(no_blocks.Loadable(0));
  EXPECT_FALSE(no_blocks.Loadable(1));
  EXPECT_FALSE(no_blocks.Loadable(2));  // there is no song 2

  AyCraft craft;
  craft.PutBytes(0, testing::SoundTwoSongs());
  // Rounds 159 up to 160, so the new list starts at an even position after everything the file
  // already holds.
  const std::size_t list = craft.size() + (craft.size() % 2);
  // One entry more than the reader follows, the smallest number that passes the limit.
  const std::size_t entries = kMaxBlockEntries + 1;
  for (std::size_t i = 0; i < entries; ++i) {
    // The address must not be 0, which would end the list early. Length 0 keeps the file small,
    // since the entries need no data of their own.
    craft.Put(list + 6 * i, BlockEntry{0x8000, 0, 0});
    craft.Point(list + 6 * i + 4, static_cast<std::int64_t>(list));
  }
  // The list is properly ended, so its length is the only thing wrong with its structure.
  craft.PutWord(list + 6 * entries, 0);
  craft.Point(sound::kData1 + 12, static_cast<std::int64_t>(list));
  const Inspection many = Inspect(craft.bytes());
  EXPECT_TRUE(many.Loadable(0));
  EXPECT_FALSE(many.Loadable(1));
  ASSERT_FALSE(many.findings.empty());
  // The entries' data pointers aim back at the start of the list and so bring findings of their
  // own. For this reason only the last finding is compared, not the whole list.
  EXPECT_EQ(many.findings.back().rule().code, "too-many-blocks");
}

// Where the check means what the reader's finding means, the code is the reader's name.
TEST(InspectionFindingsTest, ReaderNamesKept) {
  // Just the subjects that are pointers. One reader code can lead to different rows for different
  // pointers, so each code is tried with each of them.
  const std::vector<FindingSubject> pointers = {
      FindingSubject::kAuthorPointer,    FindingSubject::kMiscPointer,
      FindingSubject::kNamePointer,      FindingSubject::kSongTablePointer,
      FindingSubject::kSongDataPointer,  FindingSubject::kPointsPointer,
      FindingSubject::kBlockListPointer, FindingSubject::kBlockDataPointer};
  // Casting the counter reaches every code only while the enumerators run from 0 without gaps and
  // kFindingCodeCount stays in step with them.
  for (int code = 0; code < kFindingCodeCount; ++code) {
    const auto reader_code = static_cast<ReadFindingCode>(code);
    for (const FindingSubject subject : pointers) {
      SCOPED_TRACE(std::string(ReadFindingName(reader_code)) + ", " +
                   std::string(FindingSubjectText(subject)));
      ReadFinding finding;
      finding.code = reader_code;
      finding.subject = subject;
      // The row may differ in severity from subject to subject, but its code must stay the
      // reader's name.
      EXPECT_EQ(RuleOf(KindOfReadFinding(finding)).code, ReadFindingName(reader_code));
    }
  }
}

// Every row of the table: the codes that stand on it, their severity, and a meaning for the
// message. Written out here as the manual lists them.
TEST(InspectionFindingsTest, TheTable) {
  // The order counts, as rows are compared by position. A code stands once for each of its rows,
  // so pointer-outside-file and null-pointer have five each, and a new row must be added here at
  // the same place.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"bad-tag", "error"},
      {"truncated-header", "error"},
      {"too-small", "error"},
      {"unknown-file-version", "warning"},
      {"unknown-player-version", "warning"},
      {"first-song-out-of-range", "error"},
      {"song-count-out-of-range", "error"},
      {"too-large-for-zxtune", "error"},
      {"pointer-outside-file", "warning"},
      {"pointer-outside-file", "error"},
      {"pointer-outside-file", "error"},
      {"pointer-outside-file", "error"},
      {"pointer-outside-file", "note"},
      {"negative-pointer", "warning"},
      {"null-pointer", "note"},
      {"null-pointer", "error"},
      {"null-pointer", "error"},
      {"null-pointer", "error"},
      {"null-pointer", "note"},
      {"odd-position", "warning"},
      {"unterminated-text", "warning"},
      {"record-past-end", "error"},
      {"unterminated-block-list", "error"},
      {"too-many-blocks", "error"},
      {"non-ascii-text", "note"},
      {"zero-length", "warning"},
      {"init-zero", "note"},
      {"interrupt-zero", "note"},
      {"no-blocks", "error"},
      {"block-past-end", "warning"},
      {"missing-file-data", "warning"},
      {"empty-block-at-end", "error"},
      {"block-past-address-space", "warning"},
      {"overlapping-blocks", "warning"},
      {"block-under-player-stub", "warning"},
      {"player-refuses", "error"},
      {"player-crash", "error"},
      {"player-hang", "error"},
      {"length-crash", "warning"},
      {"length-hang", "warning"},
      {"unreadable-file", "error"},
      {"unreadable-folder", "error"},
      {"file-too-large", "error"},
      {"script-error", "error"},
  };
  // Stops on a different number of rows, so the loop can't index past the end of either table.
  ASSERT_EQ(AllRules().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const FindingRule& rule = AllRules()[i];
    SCOPED_TRACE(rule.code);
    EXPECT_EQ(rule.code, expected[i].first);
    EXPECT_EQ(SeverityName(rule.severity), expected[i].second);
    EXPECT_FALSE(rule.meaning.empty());
    // A meaning has text but no closing full stop.
    EXPECT_NE(rule.meaning.back(), '.');
  }
}

}  // namespace
}  // namespace kestrune::check
