// The mend of crafted files, one per mend and one per case left alone: what the mend changes,
// that kestrune-check's inspection of the mended file no longer finds what was mended and still
// finds the rest, that every song was proved the same, that kestrune-unpack describes the
// mended file without a substitute, and that libgme plays the same first seconds of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "check/inspect/inspection.h"
#include "fix/file_mend.h"
#include "fix/sound_proof.h"
#include "fix/sound_stream.h"
#include "fix_files.h"
#include "unpack/unpack_plan.h"

#if KESTRUNE_FIX_HAS_GME
#include "check/play/gme_player.h"
#endif

namespace kestrune::fix {
namespace {

using check::FindingKind;
using testing::AyCraft;
using testing::CraftedFile;
using testing::CraftedLayout;
using testing::LayOutFile;
using testing::StepperFile;
using testing::StepperWithBlock;

// A set, so a rule that fires several times counts once and count(code) is 0 or 1, as the
// comparisons below expect.
std::set<std::string> Codes(const check::Inspection& inspection) {
  std::set<std::string> codes;
  for (const check::Finding& finding : inspection.findings) {
    codes.insert(std::string(finding.rule().code));
  }
  return codes;
}

// MendFile works from the inspection of the input, not from its bytes, and proves the songs with
// streams made for the Spectrum's frame length. The default options time a song of zero length and
// keep texts as they are.
FileMend Mend(const std::string& bytes, const MendOptions& options = {}) {
  const check::Inspection input = check::Inspect(bytes);
  return MendFile(input, options, MachineSoundStreams(length::kSpectrumFrameTstates));
}

// libgme's first two seconds of each song, alike in both files.
void ExpectSameAudio(const std::string& before, const std::string& after) {
#if KESTRUNE_FIX_HAS_GME
  std::string error;
  auto first = check::GmePlayer::Open({before.begin(), before.end()}, &error);
  auto second = check::GmePlayer::Open({after.begin(), after.end()}, &error);
  // A failed ASSERT leaves only this helper, not the test that called it. The table test calls it
  // last, so nothing there goes on with a player that did not open.
  ASSERT_TRUE(first && second) << error;
  ASSERT_EQ(first->TrackCount(), second->TrackCount());
  for (int track = 0; track < first->TrackCount(); ++track) {
    ASSERT_TRUE(first->Start(track).started());
    ASSERT_TRUE(second->Start(track).started());
    const check::StereoSound a = first->Render(2.0, &error);
    const check::StereoSound b = second->Render(2.0, &error);
    EXPECT_EQ(a.samples, b.samples) << "track " << track;
    // Two silent renders are equal as well and would prove nothing, so at least one sample must
    // differ from zero.
    EXPECT_TRUE(std::any_of(a.samples.begin(), a.samples.end(), [](auto s) { return s != 0; }));
  }
#else
  (void)before;
  (void)after;
#endif
}

// One row of the table. The outcome decides where the codes are looked up: for a mended file,
// `mended` and `kept` are sought in its new bytes; the other outcomes have no such bytes, and
// `kept` is sought in the input.
struct MendCase {
  const char* name;
  std::string bytes;
  MendOptions options;
  MendOutcome outcome;
  std::vector<std::string> mended;  // finding codes of the input gone from the mended file
  std::vector<std::string> kept;    // finding codes the mended file still has
  // The outcome alone does not settle this: kNothingToMend is good for a zero length kept on
  // request, but not for a block under the start-up code. Rows that leave the field out get true.
  bool good = true;                 // counts as mended or needing nothing (nothing left)
};

std::string WithFirstSong(std::uint8_t first) {
  CraftedFile file = StepperFile();
  file.firstSong = first;
  return LayOutFile(file, CraftedLayout::kRecordsTextsData);
}

std::string WithZeroLength() {
  CraftedFile file = StepperFile();
  file.songs[0].data.songLength = 0;
  file.songs[0].data.fadeLength = 0;
  return LayOutFile(file, CraftedLayout::kRecordsTextsData);
}

// The added block of 64 bytes stands last in the file, so the cut stays within its data as long as
// `bytes` is at most 64. A cut of 20 leaves 44 bytes while the block's entry still says 64.
std::string CutAtEnd(std::size_t bytes) {
  std::string file = LayOutFile(StepperWithBlock(0x9000, 64), CraftedLayout::kRecordsTextsData);
  file.resize(file.size() - bytes);
  return file;
}

std::string WithUnterminatedMisc() {
  // The misc text moved to the end of the file, where no zero byte follows it.
  AyCraft craft;
  craft.PutBytes(0, LayOutFile(StepperFile(), CraftedLayout::kRecordsTextsData));
  const std::size_t at = craft.size();
  craft.PutBytes(at, "no end");
  craft.Point(kFieldOffset<&ModuleHeader::miscPtr>, static_cast<std::int64_t>(at));
  return craft.bytes();
}

std::string WithAuthor(std::string author) {
  CraftedFile file = StepperFile();
  file.author = std::move(author);
  return LayOutFile(file, CraftedLayout::kRecordsTextsData);
}

std::string WithEmptySong() {
  CraftedFile file = StepperFile();
  file.songs.push_back(testing::StepperSong("empty"));
  file.songs.back().blocks.clear();
  return LayOutFile(file, CraftedLayout::kRecordsTextsData);
}

// The song's data record moved to an odd position at the end of the file.
std::string WithOddSongData() {
  const std::string base = LayOutFile(StepperFile(), CraftedLayout::kRecordsTextsData);
  const AyReadResult read = ReadAyFile(base);
  const AySong& song = read.file->songs[0];
  AyCraft craft;
  craft.PutBytes(0, base);
  // Setting the lowest bit gives the first odd position at or after the end: 300 becomes 301, 301
  // stays.
  const std::size_t at = craft.size() | 1;
  SongData data = song.data;
  // Pointers count from the field that holds them, so the moved record cannot keep its old values.
  // The parts now lie before it, and the negative distance is stored as 16-bit two's complement:
  // -100 becomes 0xFF9C.
  data.pointsPtr = static_cast<std::uint16_t>(
      *song.pointsPosition - static_cast<std::int64_t>(at + kFieldOffset<&SongData::pointsPtr>));
  data.addressesPtr = static_cast<std::uint16_t>(
      *song.blockListPosition -
      static_cast<std::int64_t>(at + kFieldOffset<&SongData::addressesPtr>));
  craft.Put(at, data);
  // The song entry is what leads to the record. Without this step the reader would still find the
  // old one, at its even position.
  craft.Point(static_cast<std::size_t>(song.entryPosition) + kFieldOffset<&SongEntry::dataPtr>,
              static_cast<std::int64_t>(at));
  return craft.bytes();
}

// One song whose records are spread as far as each pointer reaches, so that its block of
// 49,152 bytes at #4000 (the stepper at #8000) ends past what ZXTune reads.
std::string TooLargeForZxTune() {
  AyCraft craft;
  craft.Put(0, ModuleHeader{});
  craft.Point(kFieldOffset<&ModuleHeader::songsPtr>, 20);
  craft.PutText(24, "a").Point(kFieldOffset<&ModuleHeader::authorPtr>, 24);
  craft.PutText(26, "m").Point(kFieldOffset<&ModuleHeader::miscPtr>, 26);
  craft.PutText(28, "big").Point(20 + kFieldOffset<&SongEntry::namePtr>, 28);
  const testing::CraftedSong song = testing::StepperSong();
  // A pointer reaches at most 32767 bytes forward, and three long ones stay just inside that: from
  // 22 to 32700 is 32678, from 32712 to 65478 is 32766, from 65482 to 98248 is 32766. The block
  // then ends at 98248 + 49152 = 147400. Moving one part changes the distances on both sides of
  // it.
  constexpr std::size_t kData = 32700, kPoints = kData + 14, kList = 65478, kBlock = 98248;
  SongData data = song.data;
  data.pointsPtr =
      static_cast<std::uint16_t>(kPoints - (kData + kFieldOffset<&SongData::pointsPtr>));
  data.addressesPtr =
      static_cast<std::uint16_t>(kList - (kData + kFieldOffset<&SongData::addressesPtr>));
  craft.Put(kData, data).Put(kPoints, song.points);
  craft.Point(20 + kFieldOffset<&SongEntry::dataPtr>, kData);
  craft.Put(kList, BlockEntry{0x4000, 0xC000, 0});
  craft.Point(kList + kFieldOffset<&BlockEntry::offset>, kBlock);
  craft.PutWord(kList + kRecordSize<BlockEntry>, 0);
  std::string block(0xC000, '\0');
  // Byte 0x4000 of the block loads at 0x8000, where the song's init point expects the stepper. The
  // replaced range is as long as the code, so the block keeps its size.
  block.replace(0x4000, song.blocks[0].data.size(), song.blocks[0].data);
  craft.PutBytes(kBlock, block);
  return craft.bytes();
}

MendOptions Options(LengthChoice lengths, TextChoice texts) {
  MendOptions options;
  options.lengths = lengths;
  options.texts = texts;
  return options;
}

// Rows that share their bytes show what an option decides: a zero length is mended by default and
// kept with kNone, and "a\rb" stops the mend unless texts become ASCII. The names turn into test
// names, so they must be unique and hold only letters, digits and underscores.
std::vector<MendCase> Cases() {
  const MendOptions plain;
  const MendOptions ascii = Options(LengthChoice::kZero, TextChoice::kAscii);
  return {
      {"zero_length", WithZeroLength(), plain, MendOutcome::kMended, {"zero-length"}, {}},
      {"zero_length_kept",
       WithZeroLength(),
       Options(LengthChoice::kNone, TextChoice::kKeep),
       MendOutcome::kNothingToMend,
       {},
       {"zero-length"}},
      {"block_past_end", CutAtEnd(20), plain, MendOutcome::kMended, {"block-past-end"}, {}},
      {"block_past_ffff",
       LayOutFile(StepperWithBlock(0xFFF0, 48), CraftedLayout::kRecordsTextsData),
       plain,
       MendOutcome::kMended,
       {"block-past-address-space"},
       {}},
      {"overlapping_blocks",
       [] {
         // The two added blocks cover 0x9000 to 0x903F and 0x9020 to 0x905F, so 32 addresses are
         // loaded twice.
         CraftedFile file = StepperWithBlock(0x9000, 64);
         file.songs[0].blocks.push_back({0x9020, std::string(64, '\x55')});
         return LayOutFile(file, CraftedLayout::kRecordsTextsData);
       }(),
       plain,
       MendOutcome::kMended,
       {"overlapping-blocks"},
       {}},
      {"empty_block_at_end",
       LayOutFile(StepperWithBlock(0x9000, 0), CraftedLayout::kRecordsTextsData),
       plain,
       MendOutcome::kMended,
       {"empty-block-at-end"},
       {}},
      {"first_song_out_of_range",
       WithFirstSong(4),
       plain,
       MendOutcome::kMended,
       {"first-song-out-of-range"},
       {}},
      {"odd_positions", WithOddSongData(), plain, MendOutcome::kMended, {"odd-position"}, {}},
      {"negative_pointers",
       LayOutFile(StepperFile(), CraftedLayout::kDataBeforeRecords),
       plain,
       MendOutcome::kMended,
       {"negative-pointer"},
       {}},
      {"unterminated_text",
       WithUnterminatedMisc(),
       plain,
       MendOutcome::kMended,
       {"unterminated-text"},
       {}},
      {"text_with_cr_left", WithAuthor("a\rb"), plain, MendOutcome::kNotMended, {}, {}, false},
      {"text_with_cr_ascii", WithAuthor("a\rb"), ascii, MendOutcome::kMended, {}, {}},
      {"non_ascii_kept",
       WithAuthor("caf\xE9"),
       plain,
       MendOutcome::kNothingToMend,
       {},
       {"non-ascii-text"}},
      {"non_ascii_ascii",
       WithAuthor("caf\xE9"),
       ascii,
       MendOutcome::kMended,
       {"non-ascii-text"},
       {}},
      {"block_under_start_up_code",
       LayOutFile(StepperWithBlock(0x0038, 2), CraftedLayout::kRecordsTextsData),
       plain,
       MendOutcome::kNothingToMend,
       {},
       {"block-under-player-stub"},
       false},
      {"too_large_for_zxtune",
       TooLargeForZxTune(),
       plain,
       MendOutcome::kNothingToMend,
       {},
       {"too-large-for-zxtune"},
       false},
      {"song_no_player_starts", WithEmptySong(), plain, MendOutcome::kNotMended, {}, {}, false},
      {"kestrune_layout",
       LayOutFile(StepperFile(), CraftedLayout::kRecordsTextsData),
       plain,
       MendOutcome::kNothingToMend,
       {},
       {}},
  };
}

// gtest finds this by name and argument type. Without it, a failure would print the struct's raw
// bytes instead of the row's name.
void PrintTo(const MendCase& c, std::ostream* out) { *out << c.name; }

class MendTable : public ::testing::TestWithParam<MendCase> {};

TEST_P(MendTable, MendsWhatItCanAndProvesTheMusic) {
  const MendCase& c = GetParam();
  const check::Inspection input = check::Inspect(c.bytes);
  const std::set<std::string> before = Codes(input);
  // Checked before the mend, so a row whose crafted bytes lack the fault fails here instead of
  // passing because the fault is absent afterwards.
  for (const std::string& code : c.mended) ASSERT_EQ(before.count(code), 1u) << code;
  const FileMend mend = Mend(c.bytes, c.options);
  ASSERT_EQ(mend.outcome, c.outcome)
      << mend.failure << (mend.plan.left.empty() ? "" : mend.plan.left[0].text);
  EXPECT_EQ(mend.Good(), c.good);
  if (mend.outcome != MendOutcome::kMended) {
    EXPECT_TRUE(mend.image.bytes.empty());
    for (const std::string& code : c.kept) EXPECT_EQ(before.count(code), 1u) << code;
    // Two bools compared, so the line serves both outcomes that end here: kNotMended needs a
    // blocked plan, kNothingToMend one that is not blocked.
    EXPECT_EQ(mend.outcome == MendOutcome::kNotMended, mend.plan.blocked);
    return;
  }
  EXPECT_FALSE(mend.image.changes.empty());
  // The loop below sees only the proofs there are; comparing the counts first keeps a song without
  // a proof from going unnoticed.
  ASSERT_EQ(mend.proofs.size(), input.read.file->songs.size());
  for (const SongProof& proof : mend.proofs) {
    EXPECT_TRUE(proof.same) << "song " << proof.song << " differs at " << proof.firstDifferent;
    // The stepper's 200 frames and its fade of 50 make 250, the least that a proof may cover in
    // these rows.
    EXPECT_GE(proof.frames, 250u);
  }
  const check::Inspection after = check::Inspect(mend.image.bytes);
  const std::set<std::string> codes = Codes(after);
  for (const std::string& code : c.mended) EXPECT_EQ(codes.count(code), 0u) << code;
  for (const std::string& code : c.kept) EXPECT_EQ(codes.count(code), 1u) << code;
  // Asked of every mended file, whichever fault its row was made for, so a mend that cures one
  // fault by bringing in one of these fails.
  for (const char* layout : {"odd-position", "negative-pointer", "pointer-outside-file",
                             "unterminated-text", "block-past-end"}) {
    EXPECT_EQ(codes.count(layout), 0u) << layout;
  }
  // kestrune-unpack says the mended file without a substitute.
  const UnpackPlan description = PlanUnpack(after.read);
  EXPECT_FALSE(description.refusal);
  EXPECT_TRUE(description.unsayable.empty())
      << (description.unsayable.empty() ? "" : description.unsayable[0].line());
  // The mend of the mended file has nothing left to do.
  EXPECT_EQ(Mend(mend.image.bytes, c.options).outcome, MendOutcome::kNothingToMend);
  ExpectSameAudio(c.bytes, mend.image.bytes);
}

INSTANTIATE_TEST_SUITE_P(Crafted, MendTable, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Mend, ZeroLengthGetsTheLoopFoundAndIsProvedOverThreeMinutes) {
  const FileMend mend = Mend(WithZeroLength());
  ASSERT_EQ(mend.outcome, MendOutcome::kMended);
  ASSERT_EQ(mend.lengths.size(), 1u);
  // The stepper's intro of 3 frames and two loops of 10, then the 5-second fade.
  EXPECT_EQ(mend.lengths[0].found.suggestedLengthFrames, 3 + 2 * 10);
  EXPECT_EQ(mend.lengths[0].found.suggestedFadeFrames, 250);
  EXPECT_EQ(EndText(mend.lengths[0].found), "loop: intro 3 frames, loop 10 frames, exact");
  const AyReadResult read = ReadAyFile(mend.image.bytes);
  EXPECT_EQ(read.file->songs[0].data.songLength, 23);
  EXPECT_EQ(read.file->songs[0].data.fadeLength, 250);
  // That is 9000 frames, far beyond the 23 + 250 = 273 now written in the file, so the music is
  // also compared past the new end.
  EXPECT_EQ(mend.proofs[0].frames, 3u * 60 * 50);
}

TEST(Mend, LengthsAllRetimesEverySongAndNoneKeepsAZeroInAMendedFile) {
  const std::string timed = LayOutFile(StepperFile(), CraftedLayout::kRecordsTextsData);
  // The table's last row finds nothing to mend in these same bytes with default options. Here kAll
  // alone is reason enough, and the stated 200 frames give way to the 23 measured.
  const FileMend all = Mend(timed, Options(LengthChoice::kAll, TextChoice::kKeep));
  ASSERT_EQ(all.outcome, MendOutcome::kMended);
  EXPECT_EQ(ReadAyFile(all.image.bytes).file->songs[0].data.songLength, 23);
  // A zero length kept while the layout is mended: the 0 is written as it was.
  CraftedFile file = StepperFile();
  file.songs[0].data.songLength = 0;
  // The negative pointers give the mend its reason. With only the zero length, kNone would find
  // nothing to mend and there would be no output to read the 0 from.
  const std::string zero_and_negative = LayOutFile(file, CraftedLayout::kDataBeforeRecords);
  const FileMend none = Mend(zero_and_negative, Options(LengthChoice::kNone, TextChoice::kKeep));
  ASSERT_EQ(none.outcome, MendOutcome::kMended);
  EXPECT_EQ(ReadAyFile(none.image.bytes).file->songs[0].data.songLength, 0);
  EXPECT_TRUE(none.lengths.empty());
}

TEST(Mend, ThePlayersThatLoadedTheInputOtherwiseAreNamed) {
  const FileMend mend = Mend(CutAtEnd(20));
  ASSERT_EQ(mend.outcome, MendOutcome::kMended);
  ASSERT_EQ(mend.plan.players.size(), 1u);
  EXPECT_EQ(mend.plan.players[0].where, "song 0 block 1");
  // rfind from position 0 can match only at the start, so this asks whether the text begins with
  // these words and leaves its rest open.
  EXPECT_EQ(mend.plan.players[0].text.rfind("[libgme, other players] block past the end", 0), 0u)
      << mend.plan.players[0].text;
  EXPECT_TRUE(Mend(WithZeroLength()).plan.players.empty());
}

TEST(Mend, BytesThatNothingPointsToAreSaidToBeLeftOut) {
  CraftedFile file = StepperFile();
  // A zero length is mended by default, which makes sure that there is an output to compare.
  file.songs[0].data.songLength = 0;
  const FileMend mend = Mend(LayOutFile(file, CraftedLayout::kUnreferencedBytes));
  ASSERT_EQ(mend.outcome, MendOutcome::kMended);
  const auto said =
      std::count_if(mend.image.changes.begin(), mend.image.changes.end(), [](const MendNote& note) {
        return note.where == "file" &&
               note.text.find("that nothing points to are left out") != std::string::npos;
      });
  EXPECT_GT(said, 0);
  EXPECT_LT(mend.image.bytes.size(), LayOutFile(file, CraftedLayout::kUnreferencedBytes).size());
}

TEST(Mend, OverlappingBlocksBecomeOneImageInFewerBlocks) {
  CraftedFile file = StepperWithBlock(0x9000, 64);
  file.songs[0].blocks.push_back({0x9020, std::string(64, '\x55')});
  const FileMend mend = Mend(LayOutFile(file, CraftedLayout::kRecordsTextsData));
  ASSERT_EQ(mend.outcome, MendOutcome::kMended);
  const AyReadResult read = ReadAyFile(mend.image.bytes);
  const std::vector<AyBlock>& blocks = read.file->songs[0].blocks;
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[1].entry.address, 0x9000);
  ASSERT_EQ(blocks[1].data.size(), 0x60u);
  // The later block's bytes where the two overlap, as libgme loads them.
  EXPECT_EQ(blocks[1].data[0x1F], static_cast<char>(0x1F * 7 + 1));
  EXPECT_EQ(blocks[1].data[0x20], '\x55');
}

TEST(Mend, InitZeroKeepsCallingTheFirstBlockItStoodFor) {
  // The first block loads nothing and is left out of a file mended for its negative pointers;
  // init 0 called its address.
  CraftedFile file = StepperFile();
  file.songs[0].points.init = 0;
  // Init 0 stands for the first block's address, here 0x9000. Once this empty block is dropped,
  // the stepper's block at 0x8000 comes first and a 0 left in place would call that instead, so
  // the mended file has to state 0x9000 outright.
  file.songs[0].blocks.insert(file.songs[0].blocks.begin(), {0x9000, ""});
  const FileMend mend = Mend(LayOutFile(file, CraftedLayout::kDataBeforeRecords));
  ASSERT_EQ(mend.outcome, MendOutcome::kMended);
  const AyReadResult read = ReadAyFile(mend.image.bytes);
  ASSERT_EQ(read.file->songs[0].blocks.size(), 1u);
  EXPECT_EQ(read.file->songs[0].points.init, 0x9000);
  EXPECT_TRUE(mend.proofs[0].same);
}

TEST(Mend, TextsTakeTheirPlainFormOnlyWithAscii) {
  // One text shows three changes: the leading space and the carriage return are dropped, and 0xE9,
  // which is not ASCII, becomes a question mark.
  const FileMend mend =
      Mend(WithAuthor(" caf\xE9\r"), Options(LengthChoice::kZero, TextChoice::kAscii));
  ASSERT_EQ(mend.outcome, MendOutcome::kMended);
  EXPECT_EQ(ReadAyFile(mend.image.bytes).file->author.bytes, "caf?");
  // The carriage return is enough to stop this mend, as the table's "a\rb" shows; the byte 0xE9
  // alone would leave nothing to mend.
  const FileMend kept = Mend(WithAuthor(" caf\xE9\r"));
  EXPECT_EQ(kept.outcome, MendOutcome::kNotMended);
  ASSERT_FALSE(kept.plan.left.empty());
  EXPECT_EQ(kept.plan.left[0].where, "file author");
}

TEST(Proof, ADifferentSongIsFoundAtItsFirstDifferentFrame) {
  const CraftedFile file = StepperFile();
  const std::string bytes = LayOutFile(file, CraftedLayout::kRecordsTextsData);
  const check::Inspection input = check::Inspect(bytes);
  ProofReference reference{};
  const std::optional<length::SongImage> before = ReferenceImage(input, 0, &reference);
  ASSERT_TRUE(before);
  EXPECT_EQ(reference, ProofReference::kLibgme);
  length::SongImage after = *before;
  after.loReg = 11;  // a loop of 11 steps, not 10: the first difference is at frame 13
  // The 100 frames reach well past the change. Frames 0 to 12, the intro of 3 and ten loop steps,
  // are alike in both; at frame 13 one song starts its loop again while the other plays its
  // eleventh step.
  const SongProof proof =
      ProveSong(*before, after, 100, MachineSoundStreams(length::kSpectrumFrameTstates));
  EXPECT_FALSE(proof.same);
  EXPECT_EQ(proof.firstDifferent, 13u);
  // The counterpart: an image proved against itself must come out the same, or the difference
  // above could stem from the proof itself.
  EXPECT_TRUE(
      ProveSong(*before, *before, 100, MachineSoundStreams(length::kSpectrumFrameTstates)).same);
}

#if KESTRUNE_FIX_HAS_GME
TEST(Proof, LibgmeHearsWhetherTwoFilesSoundTheSame) {
  const std::string first = LayOutFile(StepperFile(), CraftedLayout::kRecordsTextsData);
  CraftedFile other = StepperFile();
  other.songs[0].data.loReg = 11;  // a loop of 11 steps: different from frame 13, 0.26 s in
  const std::string second = LayOutFile(other, CraftedLayout::kRecordsTextsData);
  const PlayerComparer libgme = LibgmeComparer(1);
  EXPECT_EQ(libgme(first, LayOutFile(StepperFile(), CraftedLayout::kDataBeforeRecords), 0), true);
  EXPECT_EQ(libgme(first, second, 0), false);
  // The two files are not treated alike. A second one that is no AY file counts as different;
  // without a first one there is nothing to compare with, and the answer is nullopt.
  EXPECT_EQ(libgme(first, "not a file", 0), false);
  EXPECT_EQ(libgme("not a file", first, 0), std::nullopt);
}
#endif

TEST(Proof, AFailedProofWritesNothing) {
  const std::string bytes = LayOutFile(StepperFile(), CraftedLayout::kDataBeforeRecords);
  const check::Inspection input = check::Inspect(bytes);
  // Planning, proving and finishing are called one by one here, because the proof has to be
  // altered between the last two.
  MendPlan plan = PlanMend(input, {});
  Measured measured = MeasureAndProve(input, plan, {}, MachineSoundStreams(70938));
  ASSERT_EQ(measured.proofs.size(), 1u);
  // Asserted before the flag is overturned, so the refusal below is owed to that one change and
  // not to a proof that had already failed.
  ASSERT_TRUE(measured.proofs[0].same);
  measured.proofs[0].same = false;
  const FileMend mend = FinishMend(input, plan, measured, {});
  EXPECT_EQ(mend.outcome, MendOutcome::kProofFailed);
  EXPECT_TRUE(mend.image.bytes.empty());
  EXPECT_FALSE(mend.Good());
}

TEST(Measured, TravelsAsTextAndBack) {
  Measured measured;
  check::SongLength found{check::SongEnd::kLoop, 3, 10, true, 23, 250, 3, 10};
  found.windowFrames = 45000;
  found.framesRun = 41;
  found.tstatesRun = 2864000;
  // Song 2 follows song 0, so the text has to carry each song's number and cannot rely on the
  // order. The second length keeps its defaults, which must come back unchanged too.
  measured.lengths = {{0, found}, {2, check::SongLength{}}};
  measured.proofs = {{0, ProofReference::kLibgme, 9000, true, 0},
                     {1, ProofReference::kReader, 300, false, 17, 3, false}};
  measured.failure = "it broke";
  EXPECT_EQ(DecodeMeasured(EncodeMeasured(measured)), measured);
  // A text that does not parse in full gives no value at all, not a half-filled one: here a proof
  // cut short, then a length whose loop part is missing.
  EXPECT_FALSE(DecodeMeasured("measured\nproof 1 2\n"));
  EXPECT_FALSE(DecodeMeasured("measured\nlength 0 23 250 loop: intro 3 frames\n"));
  EXPECT_FALSE(DecodeMeasured("measured\nlength 0\n"));
  EXPECT_FALSE(DecodeMeasured("something else\n"));
  EXPECT_FALSE(DecodeMeasured("measured\nproof 0 7 1 1 0\n"));
}

}  // namespace
}  // namespace kestrune::fix
