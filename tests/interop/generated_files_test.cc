// Descriptions made up by the tests, with Z80 blocks whose tones the tests know, built with
// kestrune and played with libgme.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "interop_support.h"
#include "sound_checks.h"

namespace kestrune::interop {
namespace {

constexpr double kFrom = 0.1;      // seconds skipped before measuring
constexpr double kSeconds = 0.25;  // seconds measured

std::string Hex(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "#%04X", value);
  return text;
}

// The lines of one song: its blocks (file, address) in order, init at `init`, and the RET that
// ends the program at `interrupt`.
std::vector<std::string> SongLines(const std::string& name, int frames,
                                   const std::vector<std::pair<std::string, int>>& blocks, int init,
                                   int interrupt) {
  std::vector<std::string> lines{"newsong"};
  if (!name.empty()) lines.push_back("name = " + name);
  lines.push_back("songlength = " + std::to_string(frames));
  lines.push_back("stack = #FF00");
  lines.push_back("init = " + Hex(init));
  lines.push_back("interrupt = " + Hex(interrupt));
  for (const auto& [file, address] : blocks) {
    lines.push_back("codename = " + file);
    lines.push_back("codeaddress = " + Hex(address));
  }
  return lines;
}

void Append(std::vector<std::string>& lines, const std::vector<std::string>& more) {
  lines.insert(lines.end(), more.begin(), more.end());
}

// Writes the script, runs kestrune on it in `dir` and opens the result with libgme.
std::optional<check::GmePlayer> Build(const ScratchDir& dir,
                                      const std::vector<std::string>& lines) {
  WriteText(dir / "song.ini", ScriptText(lines));
  const ProgramRun run = RunKestrune(dir.path(), "song.ini");
  EXPECT_EQ(run.exit_status, 0) << run.output;
  EXPECT_EQ(run.output, "");
  if (!std::filesystem::exists(dir / "song.ay")) {
    ADD_FAILURE() << "no song.ay written";
    return std::nullopt;
  }
  return OpenWithGme(dir / "song.ay");
}

void ExpectTone(check::GmePlayer& player, int track, int period) {
  const Sound sound = MeasureTrack(player, track, kFrom, kSeconds);
  ASSERT_EQ(sound.startError, "") << "track " << track;
  EXPECT_EQ(sound.warning, "") << "track " << track;
  EXPECT_GT(sound.levelDb, check::kSilenceLevelDb) << "track " << track;
  EXPECT_TRUE(SameFrequency(sound.frequency, check::AyToneFrequency(period)))
      << "track " << track << ": period " << period << " programmed "
      << check::AyToneFrequency(period) << " Hz, measured " << sound.frequency << " Hz";
}

int BigEndianAt(const Bytes& bytes, std::size_t position) {
  return (bytes.at(position) << 8) | bytes.at(position + 1);
}

// Each song hands its own hireg and loreg to one shared program, which makes them the tone
// period of channel A: every track sounds at the frequency of its registers.
TEST(GeneratedFile, ToneTakenFromHiregAndLoregSoundsAtTheirFrequency) {
  struct Registers {
    int hireg;
    int loreg;
  };
  const std::vector<Registers> cases{{0x01, 0xC4}, {0x00, 0x64}, {0x02, 0x38}, {0x00, 0x2A}};
  ScratchDir dir;
  const Bytes program = RegisterToneProgram();
  WriteBytes(dir / "regtone.bin", program);
  const int init = 0x8000;
  const int interrupt = init + static_cast<int>(program.size()) - 1;
  std::vector<std::string> lines{"author = Register test"};
  for (const Registers& r : cases) {
    Append(lines, SongLines("Period " + Hex(r.hireg * 256 + r.loreg), 250, {{"regtone.bin", init}},
                            init, interrupt));
    lines.push_back("hireg = " + std::to_string(r.hireg));
    lines.push_back("loreg = " + std::to_string(r.loreg));
  }
  std::optional<check::GmePlayer> player = Build(dir, lines);
  ASSERT_TRUE(player);
  ASSERT_EQ(player->TrackCount(), static_cast<int>(cases.size()));
  for (std::size_t i = 0; i < cases.size(); ++i) {
    ExpectTone(*player, static_cast<int>(i), cases[i].hireg * 256 + cases[i].loreg);
  }
}

// The song's code sits in its second block and starts with an absolute jump, so it works only at
// the address it was made for. libgme has to load that block at its address to play it; the
// first block holds a program of another tone that is never called.
TEST(GeneratedFile, CodeInTheSecondBlockPlaysOnlyFromItsAddress) {
  const int kFirstPeriod = 300;
  const int kSecondPeriod = 180;
  const int init = 0xC000;
  struct Case {
    const char* what;
    bool secondBlock;
    int secondAddress;
    bool sounds;
  };
  const std::vector<Case> cases{
      {"second block at the init address", true, init, true},
      {"second block 256 bytes above the init address", true, init + 0x100, false},
      {"second block below the init address", true, 0xB000, false},
      {"no second block", false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    const Bytes second = ToneProgramAt(init, kSecondPeriod);
    WriteBytes(dir / "first.bin", ToneProgramAt(0x8000, kFirstPeriod));
    WriteBytes(dir / "second.bin", second);
    std::vector<std::pair<std::string, int>> blocks{{"first.bin", 0x8000}};
    if (c.secondBlock) blocks.emplace_back("second.bin", c.secondAddress);
    std::vector<std::string> lines{"misc = Second block test"};
    Append(lines,
           SongLines("Second", 250, blocks, init, init + static_cast<int>(second.size()) - 1));
    std::optional<check::GmePlayer> player = Build(dir, lines);
    ASSERT_TRUE(player);
    if (c.sounds) {
      ExpectTone(*player, 0, kSecondPeriod);
    } else {
      const Sound sound = MeasureTrack(*player, 0, kFrom, kSeconds);
      ASSERT_EQ(sound.startError, "");
      EXPECT_EQ(sound.warning, "");
      EXPECT_LT(sound.levelDb, check::kSilenceLevelDb) << "heard " << sound.frequency << " Hz";
    }
  }
}

// The largest file the format can describe: 256 songs, each with its own name, length and tone.
TEST(GeneratedFile, TwoHundredFiftySixSongsAllPlay) {
  const int kSongs = 256;
  auto period = [](int song) { return 64 + 4 * song; };
  auto frames = [](int song) { return 100 + 7 * song; };
  auto name = [](int song) { return "Song number " + std::to_string(song); };
  ScratchDir dir;
  const Bytes program = RegisterToneProgram();
  WriteBytes(dir / "regtone.bin", program);
  const int init = 0x6000;
  std::vector<std::string> lines{"author = Many", "misc = 256 songs"};
  for (int song = 0; song < kSongs; ++song) {
    Append(lines, SongLines(name(song), frames(song), {{"regtone.bin", init}}, init,
                            init + static_cast<int>(program.size()) - 1));
    lines.push_back("hireg = " + std::to_string(period(song) >> 8));
    lines.push_back("loreg = " + std::to_string(period(song) & 0xFF));
  }
  std::optional<check::GmePlayer> player = Build(dir, lines);
  ASSERT_TRUE(player);
  ASSERT_EQ(player->TrackCount(), kSongs);
  for (int song = 0; song < kSongs; ++song) {
    std::string error;
    std::optional<check::TrackInfo> info = player->Info(song, &error);
    ASSERT_TRUE(info) << error;
    EXPECT_EQ(info->song, name(song));
    EXPECT_EQ(info->author, "Many");
    EXPECT_EQ(info->comment, "256 songs");
    EXPECT_EQ(info->lengthMs, frames(song) * 20) << "song " << song;
    ExpectTone(*player, song, period(song));
  }
}

// A block file of no bytes next to the block that holds the code, before it or after it; after
// it, the empty block's data lie at the very end of the file.
TEST(GeneratedFile, ZeroLengthBlockBesideTheCodeBlock) {
  const int kPeriod = 250;
  const int init = 0xC000;
  const std::vector<std::pair<const char*, bool>> cases{{"empty block first", true},
                                                        {"empty block last", false}};
  for (const auto& [what, emptyFirst] : cases) {
    SCOPED_TRACE(what);
    ScratchDir dir;
    const Bytes code = ToneProgram(kPeriod);
    WriteBytes(dir / "empty.bin", {});
    WriteBytes(dir / "tone.bin", code);
    std::vector<std::pair<std::string, int>> blocks{{"tone.bin", init}};
    blocks.insert(emptyFirst ? blocks.begin() : blocks.end(), {"empty.bin", 0x9000});
    std::optional<check::GmePlayer> player =
        Build(dir, SongLines("Empty", 250, blocks, init, init + static_cast<int>(code.size()) - 1));
    ASSERT_TRUE(player);
    ASSERT_EQ(player->TrackCount(), 1);
    ExpectTone(*player, 0, kPeriod);
  }
}

// One text as author, misc and the name of a song: the file holds it once, and libgme reads it in
// all three places; the second song's own name stays its own.
TEST(GeneratedFile, TextSharedByAuthorMiscAndSongName) {
  const std::string kShared = "Kestrel & Co";
  const std::string kOther = "Other song";
  ScratchDir dir;
  const Bytes code = ToneProgram(200);
  WriteBytes(dir / "tone.bin", code);
  const int init = 0x8000;
  const int interrupt = init + static_cast<int>(code.size()) - 1;
  std::vector<std::string> lines{"author = " + kShared};
  Append(lines, SongLines(kShared, 100, {{"tone.bin", init}}, init, interrupt));
  Append(lines, SongLines(kOther, 150, {{"tone.bin", init}}, init, interrupt));
  lines.push_back("misc = " + kShared);
  std::optional<check::GmePlayer> player = Build(dir, lines);
  ASSERT_TRUE(player);
  ASSERT_EQ(player->TrackCount(), 2);
  const std::vector<std::string> names{kShared, kOther};
  for (int track = 0; track < 2; ++track) {
    std::string error;
    std::optional<check::TrackInfo> info = player->Info(track, &error);
    ASSERT_TRUE(info) << error;
    EXPECT_EQ(info->song, names[static_cast<std::size_t>(track)]);
    EXPECT_EQ(info->author, kShared);
    EXPECT_EQ(info->comment, kShared);
    ExpectTone(*player, track, 200);
  }
  const Bytes file = ReadBytes(dir / "song.ay");
  const std::string stored = kShared + '\0';
  const auto copies = [&](const std::string& text) {
    int count = 0;
    for (auto at = file.begin();
         (at = std::search(at, file.end(), text.begin(), text.end())) != file.end(); ++at) {
      ++count;
    }
    return count;
  };
  EXPECT_EQ(copies(stored), 1);
  EXPECT_EQ(copies(kOther + '\0'), 1);
}

// The code block's data start exactly 32767 bytes after its offset field, the farthest that a
// player reading the field as a signed number still reaches. A filler block in front of it sets
// the distance; the positions follow from the file layout: one song (header 20 bytes, song entry
// 4, song data 14, points 6), two block entries of 6 bytes and the list's ending word, then the
// strings (here only the empty text, one zero byte) and the block files in the order named.
TEST(GeneratedFile, BlockDataExactly32767BytesAfterTheirOffsetField) {
  const int kPeriod = 150;
  const std::size_t kBlockList = 20 + 4 + 14 + 6;
  const std::size_t kSecondOffsetField = kBlockList + 6 + 4;
  const std::size_t kStringsEnd = kBlockList + 2 * 6 + 2 + 1;
  const std::size_t kFillerSize = kSecondOffsetField + 32767 - kStringsEnd;
  const int init = 0xC000;
  ScratchDir dir;
  const Bytes code = ToneProgram(kPeriod);
  WriteBytes(dir / "filler.bin", Bytes(kFillerSize, 0));
  WriteBytes(dir / "tone.bin", code);
  std::optional<check::GmePlayer> player =
      Build(dir, SongLines("", 250, {{"filler.bin", 0x4000}, {"tone.bin", init}}, init,
                           init + static_cast<int>(code.size()) - 1));
  ASSERT_TRUE(player);
  const Bytes file = ReadBytes(dir / "song.ay");
  ASSERT_EQ(file.size(), kStringsEnd + kFillerSize + code.size());
  EXPECT_EQ(BigEndianAt(file, kSecondOffsetField), 32767);
  ExpectTone(*player, 0, kPeriod);
}

}  // namespace
}  // namespace kestrune::interop
