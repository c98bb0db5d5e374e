// The findings of kestrune-check against libgme itself: for each rule that names libgme, a
// crafted file gives the finding, and libgme does what the finding says it does. Files that crash
// libgme are played only in a child process.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <string>
#include <vector>

#include "check/check_files.h"
#include "check/inspect/check_input.h"
#include "check/inspect/inspection.h"
#include "check/jobs/isolated_jobs.h"
#include "check/play/play_check.h"
#include "format/ay_reader.h"
#include "interop_support.h"
#include "sound_checks.h"
#include "support/ay_craft.h"

namespace kestrune::interop {
namespace {

using check::Inspection;
using testing::AyCraft;

constexpr int kPeriod = 200;   // song 0's tone
constexpr int kPeriod2 = 300;  // a second tone

std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// One song playing a steady tone of kPeriod from #8000; interrupt on the program's RET.
testing::CraftedFile ToneDescription() {
  testing::CraftedFile file;
  file.author = "Composer";
  file.misc = "Misc";
  testing::CraftedSong song;
  song.name = "Tone";
  song.data.songLength = 100;
  const std::string code = Text(ToneProgram(kPeriod));
  song.points = {0xF000, 0x8000, static_cast<std::uint16_t>(0x8000 + code.size() - 1)};
  song.blocks = {{0x8000, code}};
  file.songs = {song};
  return file;
}

std::string ToneFile(const testing::CraftedFile& description = ToneDescription()) {
  return testing::LayOutFile(description, testing::CraftedLayout::kRecordsTextsData);
}

// Where the records of `bytes` stand, as the reader finds them.
AyFile Read(const std::string& bytes) {
  AyReadResult read = ReadAyFile(bytes);
  EXPECT_TRUE(read.file);
  return read.file.value_or(AyFile{});
}

template <typename Patch>
std::string Patched(const std::string& bytes, Patch&& patch) {
  AyCraft craft;
  craft.PutBytes(0, bytes);
  patch(craft, Read(bytes));
  return craft.bytes();
}

bool Has(const Inspection& inspection, std::string_view code) {
  return std::any_of(inspection.findings.begin(), inspection.findings.end(),
                     [&](const check::Finding& finding) { return finding.rule().code == code; });
}

// What libgme makes of song `track` of the bytes, played from `from` for `seconds`.
struct Seen {
  std::string openError;
  std::string openWarning;
  int tracks = 0;
  check::TrackInfo info;
  Sound sound;
};

Seen Observe(const std::string& bytes, int track = 0, double from = 0.1, double seconds = 0.5) {
  Seen seen;
  std::optional<check::GmePlayer> player = check::GmePlayer::Open(
      std::vector<std::uint8_t>(bytes.begin(), bytes.end()), &seen.openError);
  if (!player) return seen;
  seen.openWarning = player->Warning();
  seen.tracks = player->TrackCount();
  std::string error;
  if (std::optional<check::TrackInfo> info = player->Info(track, &error)) seen.info = *info;
  seen.sound = MeasureTrack(*player, track, from, seconds);
  return seen;
}

// Song `song` played with libgme in a child process, as kestrune-check would if the inspection
// let it.
check::JobOutcome PlayInChild(const std::string& bytes, int song) {
  check::IsolatedJobs jobs(1, std::chrono::seconds(20));
  check::JobOutcome outcome;
  jobs.Submit([&] { return check::EncodeSongPlay(check::PlaySong(bytes, song, 0.5)); },
              [&](check::JobOutcome ended) { outcome = std::move(ended); });
  jobs.WaitForAll();
  return outcome;
}

bool Sounds(const Seen& seen, int period) {
  return seen.sound.startError.empty() && seen.sound.levelDb > check::kSilenceLevelDb &&
         SameFrequency(seen.sound.frequency, check::AyToneFrequency(period));
}

TEST(CheckFindingsGmeTest, TheToneFileIsSound) {
  const std::string bytes = ToneFile();
  EXPECT_TRUE(check::Inspect(bytes).findings.empty());
  const Seen seen = Observe(bytes);
  EXPECT_EQ(seen.openWarning, "");
  EXPECT_EQ(seen.sound.warning, "");
  EXPECT_TRUE(Sounds(seen, kPeriod)) << seen.sound.levelDb << " dB, " << seen.sound.frequency;
}

TEST(CheckFindingsGmeTest, UnknownFileVersion) {
  for (const int version : {2, 3, 255}) {
    SCOPED_TRACE(version);
    testing::CraftedFile description = ToneDescription();
    description.fileVersion = static_cast<std::uint8_t>(version);
    const std::string bytes = ToneFile(description);
    EXPECT_EQ(Has(check::Inspect(bytes), "unknown-file-version"), version > 2);
    const Seen seen = Observe(bytes);
    EXPECT_EQ(seen.openWarning, version > 2 ? "Unknown file version" : "");
    EXPECT_TRUE(Sounds(seen, kPeriod)) << "libgme plays it all the same";
  }
}

// The block list at the end of the file, its entry followed by the zero word and `tail` bytes:
// libgme wants 8 bytes after every entry.
TEST(CheckFindingsGmeTest, MissingFileData) {
  for (std::size_t tail = 0; tail <= 8; ++tail) {
    SCOPED_TRACE(tail);
    const std::string sound = ToneFile();
    const std::string bytes = Patched(sound, [&](AyCraft& c, const AyFile& file) {
      const std::size_t list = sound.size() + sound.size() % 2;
      const AyBlock& block = file.songs[0].blocks[0];
      c.Put(list, block.entry).Point(list + 4, block.dataPosition).PutWord(list + 6, 0);
      c.Point(static_cast<std::size_t>(*file.songs[0].dataPosition) + 12,
              static_cast<std::int64_t>(list));
      c.Resize(list + 8 + tail);
    });
    const bool short_tail = 2 + tail < check::kLibgmeBytesAfterEntry;
    EXPECT_EQ(Has(check::Inspect(bytes), "missing-file-data"), short_tail);
    const Seen seen = Observe(bytes);
    EXPECT_EQ(seen.sound.warning, short_tail ? "Missing file data" : "");
    EXPECT_TRUE(Sounds(seen, kPeriod)) << "the one block is loaded all the same";
  }
}

// libgme loads no further block of the song: a second block, which would change the tone, is
// left out when fewer than 8 bytes follow the first entry.
TEST(CheckFindingsGmeTest, MissingFileDataLeavesOutTheNextBlock) {
  const std::string sound = ToneFile();
  const std::string second = Text(ToneProgram(kPeriod2));
  const std::string bytes = Patched(sound, [&](AyCraft& c, const AyFile& file) {
    // The new data first, then the list at the very end: entry 0, entry 1 at the file's end
    // less 7 bytes, no zero word.
    const std::size_t data = sound.size() + sound.size() % 2;
    c.PutBytes(data, second);
    const std::size_t list = data + second.size() + (data + second.size()) % 2;
    const AyBlock& block = file.songs[0].blocks[0];
    c.Put(list, block.entry).Point(list + 4, block.dataPosition);
    c.Put(list + 6, BlockEntry{0x8000, static_cast<std::uint16_t>(second.size()), 0});
    c.Point(list + 10, static_cast<std::int64_t>(data)).Resize(list + 13);
    c.Point(static_cast<std::size_t>(*file.songs[0].dataPosition) + 12,
            static_cast<std::int64_t>(list));
  });
  const Inspection inspection = check::Inspect(bytes);
  EXPECT_TRUE(Has(inspection, "missing-file-data"));
  EXPECT_TRUE(Has(inspection, "unterminated-block-list"));
  const Seen seen = Observe(bytes);
  EXPECT_EQ(seen.sound.warning, "Missing file data");
  EXPECT_TRUE(Sounds(seen, kPeriod)) << "block 1 would have made it " << kPeriod2;
}

TEST(CheckFindingsGmeTest, BlockPastEndAndPastTheAddressSpace) {
  const std::string sound = ToneFile();
  const AyFile file = Read(sound);
  const std::size_t entry = static_cast<std::size_t>(file.songs[0].blocks[0].entryPosition);
  const std::size_t code = file.songs[0].blocks[0].data.size();
  const std::string long_block =
      Patched(sound, [&](AyCraft& c, const AyFile&) { c.PutWord(entry + 2, 5000); });
  EXPECT_TRUE(Has(check::Inspect(long_block), "block-past-end"));
  const Seen past_end = Observe(long_block);
  EXPECT_EQ(past_end.sound.warning, "Missing file data");
  EXPECT_TRUE(Sounds(past_end, kPeriod)) << "what is there is loaded";

  // The program moved to the top of memory, its last bytes beyond #FFFF.
  const auto address = static_cast<std::uint16_t>(0x10000 - code + 4);
  const std::string top = Patched(sound, [&](AyCraft& c, const AyFile& f) {
    c.PutWord(entry, address);
    const auto points = static_cast<std::size_t>(*f.songs[0].pointsPosition);
    c.PutWord(points + 2, address).PutWord(points + 4, 0xFFFF);
  });
  EXPECT_TRUE(Has(check::Inspect(top), "block-past-address-space"));
  const Seen cut = Observe(top);
  EXPECT_EQ(cut.sound.warning, "Bad data block size");
}

TEST(CheckFindingsGmeTest, ZeroLengthPlaysFor150Seconds) {
  const std::string sound = ToneFile();
  const std::string bytes = Patched(sound, [](AyCraft& c, const AyFile& file) {
    c.PutWord(static_cast<std::size_t>(*file.songs[0].dataPosition) + 4, 0);
  });
  EXPECT_TRUE(Has(check::Inspect(bytes), "zero-length"));
  EXPECT_EQ(Observe(bytes).info.playLengthMs, 150000);
  EXPECT_EQ(Observe(sound).info.playLengthMs, 2000);  // 100 frames
}

TEST(CheckFindingsGmeTest, NullPointers) {
  const std::string sound = ToneFile();
  const AyFile file = Read(sound);
  const auto data = static_cast<std::size_t>(*file.songs[0].dataPosition);
  // A zero text pointer: libgme shows no text.
  const std::string misc = Patched(sound, [](AyCraft& c, const AyFile&) { c.PutWord(14, 0); });
  const Inspection misc_inspection = check::Inspect(misc);
  ASSERT_TRUE(Has(misc_inspection, "null-pointer"));
  EXPECT_EQ(misc_inspection.findings[0].severity(), check::Severity::kNote);
  const Seen misc_seen = Observe(misc);
  EXPECT_EQ(misc_seen.info.comment, "");
  EXPECT_EQ(Observe(sound).info.comment, "Misc");
  EXPECT_TRUE(Sounds(misc_seen, kPeriod));
  // A zero record pointer: the song does not start.
  for (const std::size_t field : {std::size_t{22}, data + 10, data + 12}) {
    SCOPED_TRACE(field);
    const std::string bytes =
        Patched(sound, [&](AyCraft& c, const AyFile&) { c.PutWord(field, 0); });
    const Inspection inspection = check::Inspect(bytes);
    EXPECT_TRUE(Has(inspection, "null-pointer"));
    EXPECT_FALSE(inspection.Loadable(0));
    EXPECT_EQ(Observe(bytes).sound.startError, "File data missing");
  }
}

TEST(CheckFindingsGmeTest, RecordsLibgmeDoesNotStart) {
  const std::string sound = ToneFile();
  const std::string cut = Patched(sound, [&](AyCraft& c, const AyFile&) {
    c.Point(22, static_cast<std::int64_t>(sound.size()) - 10);
  });
  EXPECT_TRUE(Has(check::Inspect(cut), "record-past-end"));
  EXPECT_EQ(Observe(cut).sound.startError, "File data missing");
  const std::string no_blocks = Patched(sound, [](AyCraft& c, const AyFile& file) {
    c.PutWord(static_cast<std::size_t>(*file.songs[0].blockListPosition), 0);
  });
  const Inspection inspection = check::Inspect(no_blocks);
  EXPECT_TRUE(Has(inspection, "no-blocks"));
  EXPECT_FALSE(inspection.Loadable(0));
  EXPECT_EQ(Observe(no_blocks).sound.startError, "File data missing");
}

// A block's data pointer judged with the block's length. Block data that start right at the
// end of the file are no block data outside it: libgme loads the 0 bytes there and warns as for
// any block past the end. Through the pointer of a block of no bytes libgme reads nothing: it
// plays the song without a warning, whatever the pointer.
TEST(CheckFindingsGmeTest, BlockDataPointersJudgedWithTheLength) {
  testing::CraftedFile description = ToneDescription();
  description.songs[0].blocks.push_back({0x9000, "ab"});
  const std::string sound = ToneFile(description);
  const AyBlock second = Read(sound).songs[0].blocks[1];
  const auto field = static_cast<std::size_t>(second.entryPosition) + 4;
  const auto size = static_cast<std::int64_t>(sound.size());
  const std::string at_end =
      Patched(sound, [&](AyCraft& c, const AyFile&) { c.Point(field, size); });
  const Inspection inspection = check::Inspect(at_end);
  EXPECT_TRUE(inspection.Loadable(0));
  EXPECT_TRUE(Has(inspection, "block-past-end"));
  EXPECT_FALSE(Has(inspection, "pointer-outside-file"));
  const Seen seen = Observe(at_end);
  EXPECT_EQ(seen.sound.warning, "Missing file data");
  EXPECT_TRUE(Sounds(seen, kPeriod));
  EXPECT_EQ(PlayInChild(at_end, 0).kind, check::JobOutcome::Kind::kFinished);

  const auto length = static_cast<std::size_t>(second.entryPosition) + 2;
  const std::vector<std::pair<std::string, std::string>> empty_cases = {
      {"null-pointer",
       Patched(sound, [&](AyCraft& c, const AyFile&) { c.PutWord(length, 0).PutWord(field, 0); })},
      {"pointer-outside-file",
       Patched(sound,
               [&](AyCraft& c, const AyFile&) { c.PutWord(length, 0).Point(field, size + 1000); })},
      {"pointer-outside-file",
       Patched(sound,
               [&](AyCraft& c, const AyFile&) { c.PutWord(length, 0).Point(field, -1000); })},
  };
  for (const auto& [code, bytes] : empty_cases) {
    SCOPED_TRACE(code);
    const Inspection empty = check::Inspect(bytes);
    EXPECT_TRUE(empty.Loadable(0));
    ASSERT_TRUE(Has(empty, code));
    for (const check::Finding& finding : empty.findings) {
      // A note, and for the pointer that goes backwards its warning about unsigned readers.
      EXPECT_NE(finding.severity(), check::Severity::kError) << finding.rule().code;
    }
    const Seen played = Observe(bytes);
    EXPECT_EQ(played.openWarning, "");
    EXPECT_EQ(played.sound.warning, "");
    EXPECT_TRUE(Sounds(played, kPeriod));
    EXPECT_EQ(PlayInChild(bytes, 0).kind, check::JobOutcome::Kind::kFinished);
  }
}

// A block list that starts fewer than 8 bytes before the end of the file: libgme reads 8 bytes
// there, whatever the list holds, and does not start the song.
TEST(CheckFindingsGmeTest, BlockListNearTheEndOfTheFile) {
  const std::string sound = ToneFile();
  for (std::size_t left = 2; left < 8; ++left) {
    SCOPED_TRACE(left);
    const std::string bytes = Patched(sound, [&](AyCraft& c, const AyFile& file) {
      const std::size_t list = sound.size() + sound.size() % 2;
      const AyBlock& block = file.songs[0].blocks[0];
      if (left >= 6) {
        // With 7 bytes left, block data before the file: libgme never gets to them.
        c.Put(list, block.entry).Point(list + 4, left == 7 ? -1000 : block.dataPosition);
      } else {
        c.PutWord(list, 0);
      }
      c.Resize(list + left);
      c.Point(static_cast<std::size_t>(*file.songs[0].dataPosition) + 12,
              static_cast<std::int64_t>(list));
    });
    const Inspection inspection = check::Inspect(bytes);
    EXPECT_FALSE(inspection.Loadable(0));
    ASSERT_GE(inspection.songs.at(0).blockingFinding, 0);
    EXPECT_EQ(
        inspection.findings[static_cast<std::size_t>(inspection.songs[0].blockingFinding)].kind,
        check::FindingKind::kRecordPastEnd);
    EXPECT_FALSE(Has(inspection, "missing-file-data"));
    EXPECT_FALSE(Has(inspection, "unterminated-block-list")) << "libgme reads no entry";
    EXPECT_EQ(Observe(bytes).sound.startError, "File data missing");
  }
}

// A zero song table pointer, or one outside the file: libgme refuses the whole file.
TEST(CheckFindingsGmeTest, SongTablePointerLibgmeRefusesTheFileFor) {
  const std::string sound = ToneFile();
  const auto size = static_cast<std::int64_t>(sound.size());
  const std::vector<std::pair<check::FindingKind, std::string>> cases = {
      {check::FindingKind::kNullTablePointer,
       Patched(sound, [](AyCraft& c, const AyFile&) { c.PutWord(18, 0); })},
      {check::FindingKind::kTablePointerOutsideFile,
       Patched(sound, [&](AyCraft& c, const AyFile&) { c.Point(18, size + 100); })},
  };
  for (const auto& [kind, bytes] : cases) {
    SCOPED_TRACE(check::RuleOf(kind).code);
    const Inspection inspection = check::Inspect(bytes);
    ASSERT_EQ(inspection.findings.size(), 1u);
    EXPECT_EQ(inspection.findings[0].kind, kind);
    EXPECT_EQ(inspection.findings[0].severity(), check::Severity::kError);
    EXPECT_NE(
        inspection.findings[0].rule().meaning.find("refuses the file (\"Missing track data\")"),
        std::string_view::npos);
    EXPECT_FALSE(inspection.Loadable(0));
    EXPECT_EQ(Observe(bytes).openError, "Missing track data");
  }
}

// A block at #FFF0 of 256 bytes with its 16 bytes that libgme loads at the end of the file:
// libgme cuts it at #FFFF, warns "Bad data block size", and misses none of its data.
TEST(CheckFindingsGmeTest, ABlockCutAtTheTopOfMemoryMissesNoData) {
  testing::CraftedFile description = ToneDescription();
  description.songs[0].blocks.push_back({0xFFF0, std::string(16, '\0')});
  const std::string sound = ToneFile(description);
  const AyBlock top = Read(sound).songs[0].blocks[1];
  ASSERT_EQ(sound.size() - static_cast<std::size_t>(top.dataPosition), 16u);
  const std::string bytes = Patched(sound, [&](AyCraft& c, const AyFile&) {
    c.PutWord(static_cast<std::size_t>(top.entryPosition) + 2, 256);
  });
  const Inspection inspection = check::Inspect(bytes);
  EXPECT_TRUE(Has(inspection, "block-past-address-space"));
  EXPECT_FALSE(Has(inspection, "block-past-end"));
  EXPECT_EQ(inspection.songs[0].blocks[1].loaded, 16);
  const Seen seen = Observe(bytes);
  EXPECT_EQ(seen.sound.warning, "Bad data block size");
  EXPECT_TRUE(Sounds(seen, kPeriod));
}

// A block of no bytes at #000C covers none of libgme's start-up code.
TEST(CheckFindingsGmeTest, AnEmptyBlockIsUnderNoStartUpCode) {
  testing::CraftedFile description = ToneDescription();
  description.songs[0].blocks.insert(description.songs[0].blocks.begin() + 1, {0x000C, ""});
  const std::string bytes = ToneFile(description);
  EXPECT_FALSE(Has(check::Inspect(bytes), "block-under-player-stub"));
  const Seen seen = Observe(bytes);
  EXPECT_EQ(seen.sound.warning, "");
  EXPECT_TRUE(Sounds(seen, kPeriod));
}

// Block data outside the file, or a zero pointer to them: libgme crashes on starting the song,
// which is why kestrune-check never hands it such a song.
TEST(CheckFindingsGmeTest, BlockDataOutsideTheFileCrashesLibgme) {
  const std::string sound = ToneFile();
  const auto field = static_cast<std::size_t>(Read(sound).songs[0].blocks[0].entryPosition) + 4;
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"before the start",
       Patched(sound, [&](AyCraft& c, const AyFile&) { c.Point(field, -1000); })},
      {"beyond the end", Patched(sound,
                                 [&](AyCraft& c, const AyFile&) {
                                   c.Point(field, static_cast<std::int64_t>(sound.size()) + 1000);
                                 })},
      {"zero", Patched(sound, [&](AyCraft& c, const AyFile&) { c.PutWord(field, 0); })},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    const Inspection inspection = check::Inspect(bytes);
    EXPECT_FALSE(inspection.Loadable(0));
    const std::string code(
        inspection.findings[static_cast<std::size_t>(inspection.songs[0].blockingFinding)]
            .rule()
            .code);
    EXPECT_EQ(code, name == "zero" ? "null-pointer" : "pointer-outside-file");
    const check::JobOutcome outcome = PlayInChild(bytes, 0);
    EXPECT_EQ(outcome.kind, check::JobOutcome::Kind::kCrashed);
  }
  EXPECT_EQ(PlayInChild(sound, 0).kind, check::JobOutcome::Kind::kFinished);
}

// The song table at the end of the file holds one song, the header counts more. libgme refuses
// the file when the table it expects would fit in the file; when it would be longer than the
// whole file, its check overflows: it lists every song and aborts on one whose entry lies beyond
// the file.
TEST(CheckFindingsGmeTest, SongCountOutOfRange) {
  const std::string sound = ToneFile();
  ASSERT_LT(sound.size(), 1024u);
  for (const int songs : {4, 256}) {
    SCOPED_TRACE(songs);
    const std::string bytes = Patched(sound, [&](AyCraft& c, const AyFile&) {
      testing::MoveSongTable(c, sound, 1, sound.size() + sound.size() % 2);
      c.PutBytes(16, std::string(1, static_cast<char>(songs - 1)));
    });
    const Inspection inspection = check::Inspect(bytes);
    EXPECT_TRUE(Has(inspection, "song-count-out-of-range"));
    EXPECT_EQ(inspection.songs.size(), 1u);
    // Refused, the file has no song to hand to libgme; with the check overflowed, song 0 plays.
    EXPECT_EQ(inspection.Loadable(0), songs == 256);
    const Seen seen = Observe(bytes);
    if (songs == 4) {
      EXPECT_EQ(seen.openError, "Missing track data");
      continue;
    }
    EXPECT_EQ(seen.tracks, songs);
    EXPECT_TRUE(Sounds(seen, kPeriod));
    EXPECT_EQ(PlayInChild(bytes, 2).kind, check::JobOutcome::Kind::kCrashed);
  }
}

// libgme reads every pointer signed: block data placed before the block list, and a song table
// after the texts and records its entries point at, are found backwards.
TEST(CheckFindingsGmeTest, NegativePointersGoBackwards) {
  const std::string data_first =
      testing::LayOutFile(ToneDescription(), testing::CraftedLayout::kDataBeforeRecords);
  const std::string bytes = Patched(data_first, [&](AyCraft& c, const AyFile&) {
    testing::MoveSongTable(c, data_first, 1, data_first.size() + data_first.size() % 2);
  });
  const Inspection inspection = check::Inspect(bytes);
  EXPECT_EQ(inspection.findings.size(), 3u) << "the two entries and the block data pointer";
  for (const check::Finding& finding : inspection.findings) {
    EXPECT_EQ(finding.rule().code, "negative-pointer");
  }
  const Seen seen = Observe(bytes);
  EXPECT_EQ(seen.info.song, "Tone");
  EXPECT_EQ(seen.info.author, "Composer");
  EXPECT_TRUE(Sounds(seen, kPeriod));
}

// Init 0 calls the first block's address.
TEST(CheckFindingsGmeTest, InitZero) {
  testing::CraftedFile description = ToneDescription();
  description.songs[0].points.init = 0;
  const std::string bytes = ToneFile(description);
  EXPECT_TRUE(Has(check::Inspect(bytes), "init-zero"));
  EXPECT_TRUE(Sounds(Observe(bytes), kPeriod));
}

// Init sounds the tone on its first call and silences it on every later one. With interrupt 0
// libgme calls init again every frame, so the song falls silent; with an interrupt routine (a
// RET) init runs once and the tone stays.
TEST(CheckFindingsGmeTest, InterruptZeroRerunsInit) {
  const Bytes tone = ToneProgram(kPeriod);
  const Bytes mute = Z80Program().SetAyRegister(8, 0).Finish();
  const int flag = 0x8000 + 8 + static_cast<int>(tone.size() + mute.size());
  Bytes code = {0x21, static_cast<std::uint8_t>(flag & 0xFF), static_cast<std::uint8_t>(flag >> 8),
                0x7E,                                           // LD A,(HL)
                0x34,                                           // INC (HL)
                0xB7,                                           // OR A
                0x20, static_cast<std::uint8_t>(tone.size())};  // JR NZ,mute
  code.insert(code.end(), tone.begin(), tone.end());
  code.insert(code.end(), mute.begin(), mute.end());
  code.push_back(0);  // the flag
  for (const bool zero : {false, true}) {
    SCOPED_TRACE(zero ? "interrupt 0" : "interrupt on a RET");
    testing::CraftedFile description = ToneDescription();
    description.songs[0].blocks = {{0x8000, Text(code)}};
    description.songs[0].points.interrupt =
        zero ? 0 : static_cast<std::uint16_t>(0x8000 + 8 + tone.size() - 1);
    const std::string bytes = ToneFile(description);
    EXPECT_EQ(Has(check::Inspect(bytes), "interrupt-zero"), zero);
    const Seen seen = Observe(bytes, 0, 0.2, 0.5);
    EXPECT_EQ(seen.sound.levelDb > check::kSilenceLevelDb, !zero) << seen.sound.levelDb;
  }
}

// A block over #0000-#000D: libgme writes its start-up code over it after loading the blocks.
// The block holds HALTs with interrupts off from #0001 on; had it been loaded last, nothing
// would ever call init.
TEST(CheckFindingsGmeTest, BlockUnderPlayerStub) {
  testing::CraftedFile description = ToneDescription();
  description.songs[0].blocks.push_back({0x0001, std::string(16, '\x76')});
  const std::string bytes = ToneFile(description);
  EXPECT_TRUE(Has(check::Inspect(bytes), "block-under-player-stub"));
  EXPECT_TRUE(Sounds(Observe(bytes), kPeriod));
}

// Two blocks at one address: libgme loads them in list order, and the later one's bytes win.
TEST(CheckFindingsGmeTest, OverlappingBlocksLaterWins) {
  testing::CraftedFile description = ToneDescription();
  description.songs[0].blocks.push_back({0x8000, Text(ToneProgram(kPeriod2))});
  const std::string bytes = ToneFile(description);
  EXPECT_TRUE(Has(check::Inspect(bytes), "overlapping-blocks"));
  EXPECT_TRUE(Sounds(Observe(bytes), kPeriod2));
}

// Rules about other players: libgme plays these files as if nothing were wrong, and passes the
// bytes of a text on as they are.
TEST(CheckFindingsGmeTest, RulesLibgmeDoesNotShow) {
  const std::string sound = ToneFile();
  testing::CraftedFile empty_last = ToneDescription();
  empty_last.songs[0].blocks.push_back({0x9000, ""});
  testing::CraftedFile first_song = ToneDescription();
  first_song.firstSong = 1;
  testing::CraftedFile player_version = ToneDescription();
  player_version.playerVersion = 9;
  testing::CraftedFile latin = ToneDescription();
  latin.author = "Compos\xE9r";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"empty-block-at-end", ToneFile(empty_last)},
      {"first-song-out-of-range", ToneFile(first_song)},
      {"unknown-player-version", ToneFile(player_version)},
      {"non-ascii-text", ToneFile(latin)},
      {"odd-position", Patched(sound,
                               [&](AyCraft& c, const AyFile& file) {
                                 // The song table copied to an odd position after the end.
                                 const std::size_t table = sound.size() + 1 - sound.size() % 2;
                                 c.Point(table, file.songs[0].name.position);
                                 c.Point(table + 2, *file.songs[0].dataPosition);
                                 c.Point(18, static_cast<std::int64_t>(table));
                               })},
  };
  for (const auto& [code, bytes] : cases) {
    SCOPED_TRACE(code);
    const Inspection inspection = check::Inspect(bytes);
    EXPECT_TRUE(Has(inspection, code));
    const Seen seen = Observe(bytes);
    EXPECT_EQ(seen.openWarning, "");
    EXPECT_EQ(seen.sound.warning, "");
    EXPECT_TRUE(Sounds(seen, kPeriod));
  }
  EXPECT_EQ(Observe(ToneFile(latin)).info.author, "Compos\xE9r");
}

}  // namespace
}  // namespace kestrune::interop
