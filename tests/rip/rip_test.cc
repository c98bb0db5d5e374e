// The rip of the test games: the play routine found, the blocks and stub planned, the built file
// verified frame for frame; each case the rip must refuse refused with its reason; the program
// end to end; and the real snapshot beside the project when it is there.
#include "rip/rip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "format/ay_reader.h"
#include "rip/sound_comparison.h"
#include "snapshot/snapshot.h"
#include "support/json_value.h"
#include "support/run_program.h"
#include "test_games.h"

namespace kestrune::rip {
namespace {

using testing::GameKind;
using testing::GameOptions;
using testing::MakeTestGame;
using testing::TestGame;

// Short windows: the test music repeats every 9 frames.
RipOptions ShortWindows() {
  RipOptions options;
  // The trace covers 11 whole repeats of the 9-frame music (99 frames) and the verification 33
  // (297 frames), so the trace meets every byte the song uses. Several expectations below quote
  // these two numbers, among them the 300 verified frames and a refusal text that names the 100
  // frames, so a change here must be carried over to them.
  options.traceFrames = 100;
  options.verifyFrames = 300;
  return options;
}

// Reads the game's bytes as a snapshot named `name` and rips what was read. The read is checked
// with EXPECT because googletest's ASSERT macros return without a value and cannot stand in a
// function with a result; after a failed read the rip therefore still runs, and the read's error
// is the first message to look at.
RipOutcome RipOf(const TestGame& game, const char* name,
                 const RipOptions& options = ShortWindows()) {
  const snapshot::SnapshotRead read = snapshot::ReadSnapshot(game.snapshot, name);
  EXPECT_TRUE(read.ok) << read.error;
  return Rip(read.snapshot, options);
}

// Whether one of the player's blocks (the stub's aside) holds `address`.
bool BlocksHold(const RipPlan& plan, std::uint16_t address) {
  // The stub is the last block of the plan, so end() - 1 leaves it out; the list must hold at
  // least one block for that to be valid. A block's end is exclusive: 16 bytes at #C000 hold #C000
  // to #C00F. The sum is made in a type wider than 16 bits, so a block that reaches #FFFF ends at
  // 0x10000 and does not wrap to 0.
  return std::any_of(plan.blocks.begin(), plan.blocks.end() - 1, [address](const RipBlock& block) {
    return address >= block.address && address < block.address + block.bytes.size();
  });
}

// One row of the suite: the game to generate, the snapshot format to store it in, the file name it
// is read under and the expected rhythm of the play calls. In `callsPerFrame` each element is the
// number of calls in one frame of the repeating pattern: {1, 0} is a call in every second frame,
// {2} two calls in each frame.
struct RipCase {
  const char* name;
  GameOptions game;
  libspectrum_id_t type;
  const char* file;
  std::vector<std::uint8_t> callsPerFrame;
};

class RippedGames : public ::testing::TestWithParam<RipCase> {};

// Each row is checked against the addresses the generated game reports about itself (play,
// playCall, notePointer), not against constants, so the generator may move its code without a
// change here. The refusal is asserted first, then the entry and the plan, because the lines after
// each assertion dereference them.
TEST_P(RippedGames, VerifiesFrameForFrame) {
  const RipCase& c = GetParam();
  const TestGame game = MakeTestGame(c.game, c.type);
  const RipOutcome outcome = RipOf(game, c.file);
  ASSERT_TRUE(outcome.ok) << outcome.refusal;
  EXPECT_EQ(outcome.verifiedFrames, 300u);
  ASSERT_TRUE(outcome.finding.entry);
  EXPECT_EQ(*outcome.finding.entry, game.play);
  EXPECT_EQ(outcome.finding.caller, game.playCall);
  ASSERT_TRUE(outcome.plan);
  const RipPlan& plan = *outcome.plan;
  EXPECT_EQ(plan.callsPerFrame, c.callsPerFrame);
  EXPECT_TRUE(BlocksHold(plan, game.play));
  EXPECT_EQ(outcome.finding.viaInterrupt, c.game.kind == GameKind::kInlineHandler);
  if (c.game.kind != GameKind::kInlineHandler) {
    EXPECT_TRUE(BlocksHold(plan, game.notePointer));
  }
  // The trace sees the whole game run, main loop included, so these two checks show that the plan
  // keeps only what the play routine uses and not everything the program touched.
  EXPECT_FALSE(BlocksHold(plan, 0x8000)) << "the game's main loop is no part of the music";
  EXPECT_FALSE(BlocksHold(plan, 0x4000)) << "nor its screen";
  // Slot 3 is the quarter of memory from #C000 up, the one the 128K pages. The music of the 128K
  // games lies in bank 4 there; a 48K game has nothing paged, which the plan gives as -1.
  EXPECT_EQ(plan.slotPage[3], c.game.machine128 ? 4 : -1);
  // Only what the music reads before it writes it: IY for the music that reads through it, none
  // for the others (every register kept one value at every entry in these games).
  if (c.game.kind == GameKind::kNeedsIy) {
    ASSERT_EQ(plan.registers.size(), 1u);
    EXPECT_EQ(plan.registers[0].index, 9u) << "IY";
    EXPECT_EQ(plan.registers[0].value, 0x5C3A);
    EXPECT_TRUE(BlocksHold(plan, 0x5C3A)) << "the byte it reads there";
  } else {
    // The text after << is evaluated only when the expectation fails, that is, when the list has
    // an element, so registers[0] is not read from an empty list.
    EXPECT_TRUE(plan.registers.empty()) << RegisterName(plan.registers[0].index);
  }
  EXPECT_EQ(outcome.length.end, length::SongEnd::kLoop);
  EXPECT_NE(outcome.script.find("songlength = "), std::string::npos);
  // The line break in front ties the search to the start of a line, so a longer key that merely
  // ends in "name" would not match. The script gets a name only when the options supply one, as
  // the --name run further down does.
  EXPECT_EQ(outcome.script.find("\r\nname ="), std::string::npos) << "no text invented";
}

GameOptions Game(GameKind kind, bool machine128 = false) {
  GameOptions options;
  options.kind = kind;
  options.machine128 = machine128;
  return options;
}

// The rows spread the same checks over the .z80, .sna and .szx formats, both machine sizes and the
// different ways of calling the music. The function at the end turns a row's name into the test's
// name, which googletest requires to be unique and free of spaces and punctuation; a new row must
// keep to that.
INSTANTIATE_TEST_SUITE_P(
    Games, RippedGames,
    ::testing::Values(
        RipCase{
            "Interrupt48K", Game(GameKind::kInterrupt), LIBSPECTRUM_ID_SNAPSHOT_Z80, "g.z80", {1}},
        RipCase{"Interrupt128KPagedBank",
                Game(GameKind::kInterrupt, true),
                LIBSPECTRUM_ID_SNAPSHOT_SNA,
                "g.sna",
                {1}},
        RipCase{"Interrupt128KSzx",
                Game(GameKind::kInterrupt, true),
                LIBSPECTRUM_ID_SNAPSHOT_SZX,
                "g.szx",
                {1}},
        RipCase{
            "At25Hz", Game(GameKind::kQuarterRate), LIBSPECTRUM_ID_SNAPSHOT_Z80, "g.z80", {1, 0}},
        RipCase{"TwiceAFrame", Game(GameKind::kTwice), LIBSPECTRUM_ID_SNAPSHOT_SZX, "g.szx", {2}},
        RipCase{"NeedsIy", Game(GameKind::kNeedsIy), LIBSPECTRUM_ID_SNAPSHOT_Z80, "g.z80", {1}},
        RipCase{"HaltDrivenMainLoop",
                Game(GameKind::kHaltLoop),
                LIBSPECTRUM_ID_SNAPSHOT_Z80,
                "g.z80",
                {1}}),
    [](const auto& info) { return std::string(info.param.name); });

std::string Hex(unsigned value) { return HexAddress(value); }

TEST(RipFormats, AVersion2Z80Of128KVerifies) {
  // The game is written and read once, and the snapshot that results is written again as version
  // 2. Both files thus describe the same machine state, and any difference between the two rips
  // can only come from reading the older layout.
  const TestGame game = MakeTestGame(Game(GameKind::kInterrupt, true), LIBSPECTRUM_ID_SNAPSHOT_Z80);
  const snapshot::SnapshotRead original = snapshot::ReadSnapshot(game.snapshot, "g.z80");
  ASSERT_TRUE(original.ok) << original.error;
  const snapshot::SnapshotRead read =
      snapshot::ReadSnapshot(testing::MakeVersion2Z80(original.snapshot), "v2.z80");
  ASSERT_TRUE(read.ok) << read.error;
  const RipOutcome outcome = Rip(read.snapshot, ShortWindows());
  ASSERT_TRUE(outcome.ok) << outcome.refusal;
  EXPECT_EQ(outcome.plan->slotPage[3], 4) << "the music's bank, paged in by the handler";
  EXPECT_EQ(outcome.ay, RipOf(game, "g.z80").ay) << "the same file as from version 3";
}

TEST(RipRefusals, SayWhy) {
  GameOptions noAy;
  noAy.ay48 = false;
  // These two games are built ahead of the table because their expected reasons quote their
  // addresses. The loop below generates each game again from the same options and format, so the
  // check relies on MakeTestGame placing its code identically every time.
  const TestGame writer = MakeTestGame(Game(GameKind::kWritesPlayer), LIBSPECTRUM_ID_SNAPSHOT_Z80);
  const TestGame effect = MakeTestGame(Game(GameKind::kAySoundEffect), LIBSPECTRUM_ID_SNAPSHOT_Z80);
  const struct {
    const char* what;
    GameOptions game;
    libspectrum_id_t type;
    const char* file;
    // Pieces of the refusal that must each occur somewhere in it; the wording between them stays
    // free. The beeper's piece stops after "#80", which leaves the low byte of the address open.
    std::vector<std::string> reason;
  } cases[] = {
      {"the game writes the player's variables",
       Game(GameKind::kWritesPlayer),
       LIBSPECTRUM_ID_SNAPSHOT_Z80,
       "g.z80",
       {"the game writes into the player's memory while it plays",
        Hex(writer.notePointer) + " from " + Hex(writer.mainLoopWrite)}},
      {"the game writes the AY itself",
       Game(GameKind::kAySoundEffect),
       LIBSPECTRUM_ID_SNAPSHOT_Z80,
       "g.z80",
       {"the game writes the AY outside the play routine: register 9 from " +
        Hex(effect.mainLoopWrite)}},
      {"the music uses two banks",
       Game(GameKind::kTwoBanks),
       LIBSPECTRUM_ID_SNAPSHOT_SNA,
       "g.sna",
       {"the music uses bank 3 and bank 4 at #C000-#FFFF during play"}},
      {"beeper music",
       Game(GameKind::kBeeper, true),
       LIBSPECTRUM_ID_SNAPSHOT_Z80,
       "g.z80",
       {"the music is played by the beeper from the main loop (from #80"}},
      {"no AY writes",
       Game(GameKind::kSilent, true),
       LIBSPECTRUM_ID_SNAPSHOT_Z80,
       "g.z80",
       {"no routine writes the AY in the 100 frames of the window"}},
      {"a 48K machine without an AY",
       noAy,
       LIBSPECTRUM_ID_SNAPSHOT_SNA,
       "g.sna",
       {"the snapshot's machine (48K) has no AY"}},
  };
  for (const auto& c : cases) {
    const RipOutcome outcome = RipOf(MakeTestGame(c.game, c.type), c.file);
    EXPECT_FALSE(outcome.ok) << c.what;
    // A refusal must leave no half-made result behind: the script and the built file are both
    // empty, so a caller cannot write one out by mistake.
    EXPECT_TRUE(outcome.script.empty() && outcome.ay.empty()) << c.what;
    for (const std::string& part : c.reason) {
      EXPECT_NE(outcome.refusal.find(part), std::string::npos)
          << c.what << ": \"" << outcome.refusal << "\" lacks \"" << part << "\"";
    }
  }
}

// The counterpart of the refusal for a game that writes the player's variables. Here too the main
// loop writes at notePointer, but the sound of the built file does not differ from the game's, so
// the rip succeeds and mentions the write in a note instead.
TEST(RipNotes, HarmlessWritesIntoThePlayerAreNamed) {
  const TestGame game = MakeTestGame(Game(GameKind::kRewritesPlayer), LIBSPECTRUM_ID_SNAPSHOT_Z80);
  const RipOutcome outcome = RipOf(game, "g.z80");
  ASSERT_TRUE(outcome.ok) << outcome.refusal;
  ASSERT_EQ(outcome.notes.size(), 1u);
  EXPECT_NE(outcome.notes[0].find(Hex(game.notePointer) + " from " + Hex(game.mainLoopWrite)),
            std::string::npos)
      << outcome.notes[0];
  EXPECT_NE(outcome.notes[0].find("the sound stayed the same over the 300 frames verified"),
            std::string::npos);
}

void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  // Binary mode matters: in text mode Windows would put a carriage return before each byte of
  // value 10 and so damage the snapshot.
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

TEST(RipTraceWindow, RunsOnThroughTheVerificationForBytesFirstUsedLater) {
  // The long song reads its second table only after the default window of 1,500 frames: the
  // trace runs on through the verification and the table joins the blocks, a block of its own.
  const TestGame game = MakeTestGame(Game(GameKind::kLongSong), LIBSPECTRUM_ID_SNAPSHOT_Z80);
  const RipOutcome outcome = RipOf(game, "g.z80", RipOptions{});
  ASSERT_TRUE(outcome.ok) << outcome.refusal;
  EXPECT_TRUE(outcome.traceExtended);
  EXPECT_EQ(outcome.leastTracedFrames, 1500u);
  // The first call comes in frame 1, the verification runs 9,000 frames from it.
  EXPECT_EQ(outcome.tracedFrames, 9001u);
  EXPECT_EQ(outcome.verifiedFrames, 9000u);
  EXPECT_TRUE(BlocksHold(*outcome.plan, game.secondTable));
  // The address 256 bytes before the table lies in no block, which shows that the table was added
  // as a separate block and that the unused gap before it was not filled in.
  EXPECT_FALSE(BlocksHold(*outcome.plan, static_cast<std::uint16_t>(game.secondTable - 0x100)));
  // Named from the earliest: the code that turns to the table, then the table.
  const std::string frame = " (frame " + std::to_string(testing::kSecondTableFrame) + " of play)";
  ASSERT_FALSE(outcome.lateBytes.empty());
  EXPECT_TRUE(outcome.lateBytes.front().ends_with(frame)) << outcome.lateBytes.front();
  EXPECT_NE(
      std::find(outcome.lateBytes.begin(), outcome.lateBytes.end(), Hex(game.secondTable) + frame),
      outcome.lateBytes.end());

  // A window that reaches the table is not extended, and makes the same file.
  RipOptions reaching;
  // The window has to be longer than the frame at which the song turns to its second table. The
  // file must then equal the one from the extended trace: how the bytes were found may not
  // influence what is built.
  reaching.traceFrames = 1700;
  const RipOutcome traced = RipOf(game, "g.z80", reaching);
  ASSERT_TRUE(traced.ok) << traced.refusal;
  EXPECT_FALSE(traced.traceExtended);
  EXPECT_EQ(traced.tracedFrames, 1700u);
  EXPECT_TRUE(traced.lateBytes.empty());
  EXPECT_EQ(traced.ay, outcome.ay);

  // A window of 4 frames sees only half of the short song's note table.
  RipOptions tiny = ShortWindows();
  // With 4 frames traced (0 to 3) and the first call in frame 1, the window holds frames 0 to 2 of
  // play. Frame 3 of play is frame 4 of the trace, the first one outside, so the note read there
  // is the earliest late byte. The extended trace then ends after 1 + 300 = 301 frames.
  tiny.traceFrames = 4;
  const TestGame shortSong = MakeTestGame(Game(GameKind::kInterrupt), LIBSPECTRUM_ID_SNAPSHOT_Z80);
  const RipOutcome extended = RipOf(shortSong, "g.z80", tiny);
  ASSERT_TRUE(extended.ok) << extended.refusal;
  EXPECT_EQ(extended.tracedFrames, 301u);
  // The note table starts 2 bytes after notePointer, and the fourth note has index 3 in it.
  const auto fourthNote = static_cast<std::uint16_t>(shortSong.notePointer + 2 + 3);
  ASSERT_FALSE(extended.lateBytes.empty());
  EXPECT_EQ(extended.lateBytes.front(), Hex(fourthNote) + " (frame 3 of play)");
  EXPECT_EQ(extended.ay, RipOf(shortSong, "g.z80").ay) << "as with a window that sees it all";
}

TEST(RipProgram, SaysTheTracingWindowWasExtended) {
  const std::filesystem::path folder = testing::MakeTemporaryFolder("kestrune-rip-");
  WriteFile(folder / "long.z80",
            MakeTestGame(Game(GameKind::kLongSong), LIBSPECTRUM_ID_SNAPSHOT_Z80).snapshot);
  const testing::ProgramRun text = testing::RunProgram(KESTRUNE_RIP_BINARY, {"long.z80"}, folder);
  ASSERT_EQ(text.exit_status, 0) << text.output;
  EXPECT_NE(text.output.find("\ntracing window: extended from 1500 to 9001 frames"),
            std::string::npos)
      << text.output;
  EXPECT_NE(text.output.find("verified: 9000 frames identical\n"), std::string::npos);
  // The switch --json selects the form of the findings, while the "json" after -o is just the name
  // of the output folder, which keeps this run's files apart from those of the run before.
  const testing::ProgramRun json =
      testing::RunProgram(KESTRUNE_RIP_BINARY, {"long.z80", "--json", "-o", "json"}, folder);
  ASSERT_EQ(json.exit_status, 0) << json.output;
  const std::optional<testing::JsonValue> findings = testing::ParseJson(json.output);
  ASSERT_TRUE(findings) << json.output;
  // Find gives a pointer, so all three keys are asserted before the lines below dereference them;
  // a missing key then shows the whole output instead of ending the test program.
  ASSERT_TRUE(findings->Find("trace_frames") && findings->Find("trace_extended") &&
              findings->Find("late_bytes"))
      << json.output;
  EXPECT_EQ(findings->Find("trace_frames")->number, 9001);
  EXPECT_TRUE(findings->Find("trace_extended")->boolean);
  EXPECT_FALSE(findings->Find("late_bytes")->array.empty());
  EXPECT_TRUE(findings->Find("verified")->boolean);
  std::filesystem::remove_all(folder);
}

TEST(RipSongs, EachStartsThroughTheGamesRoutine) {
  for (const bool machine128 : {false, true}) {
    const TestGame game =
        MakeTestGame(Game(GameKind::kInterrupt, machine128), LIBSPECTRUM_ID_SNAPSHOT_Z80);
    RipOptions options = ShortWindows();
    // With an init routine and a song count the plan's stub gets one init address per song. That
    // routine becomes part of the player and must lie in the blocks, although the game itself may
    // run it outside the traced frames.
    options.songInit = game.songInit;
    options.songs = 3;
    const RipOutcome outcome = RipOf(game, "g.z80", options);
    ASSERT_TRUE(outcome.ok) << outcome.refusal;
    ASSERT_EQ(outcome.plan->stub.inits.size(), 3u);
    EXPECT_TRUE(BlocksHold(*outcome.plan, game.songInit)) << "the game's routine is the player's";
    std::size_t songs = 0;
    // Counts the occurrences of "newsong". Each search starts one character past the last hit,
    // since a search from the hit itself would find it again without end.
    for (std::size_t at = outcome.script.find("newsong"); at != std::string::npos;
         at = outcome.script.find("newsong", at + 1)) {
      ++songs;
    }
    EXPECT_EQ(songs, 3u);
    // Each song plays the table from its own note on: the files' songs differ, each verified.
    for (std::size_t song = 0; song < 3; ++song) {
      EXPECT_NE(outcome.script.find("init = " + Hex(outcome.plan->stub.inits[song])),
                std::string::npos);
    }
    EXPECT_EQ(outcome.lengths.size(), 3u);
    const AyReadResult read = ReadAyFile(outcome.ay);
    ASSERT_TRUE(read.file);
    // Turns one song of the built file, read back, into the image a player starts from. The bytes
    // are copied into the image's own blocks, and an index past the last song throws instead of
    // reading beyond the list.
    auto song = [&read](std::size_t index) {
      const AySong& entry = read.file->songs.at(index);
      length::SongImage image;
      image.init = entry.points.init;
      image.interrupt = entry.points.interrupt;
      image.stack = entry.points.stack;
      for (const AyBlock& block : entry.blocks) {
        image.blocks.push_back({block.entry.address, {block.data.begin(), block.data.end()}});
      }
      return image;
    };
    PlayerSound first(song(0));
    PlayerSound second(song(1));
    // Here a difference is what the test wants. Three inits that all started the same song would
    // pass every check above, and only comparing the sound of two songs tells them apart.
    EXPECT_TRUE(FirstDifference(first, second, 1)) << "songs 0 and 1 start on other notes";
  }
}

TEST(RipRom, EntriesAreReportedAndAGivenRomIsRun) {
  GameOptions options = Game(GameKind::kInterrupt);
  options.callsRom = true;
  const TestGame game = MakeTestGame(options, LIBSPECTRUM_ID_SNAPSHOT_Z80);
  const RipOutcome without = RipOf(game, "g.z80");
  ASSERT_TRUE(without.ok) << without.refusal;
  ASSERT_EQ(without.notes.size(), 1u);
  EXPECT_EQ(without.notes[0], "the game entered the ROM at #028E (from " + Hex(testing::kRomCall) +
                                  "), where without --rom a RET ran");
  // A ROM image of the user's (here one the test makes: its keyboard scan a RET, its IM 1
  // handler EI; RET) is run instead, and nothing is reported.
  RipOptions withRom = ShortWindows();
  // 16384 bytes is the size for a 48K game such as this one; a 128K game needs an image of 32768
  // bytes, as a later test shows.
  withRom.rom.assign(16384, 0xFF);
  withRom.rom[0x028E] = 0xC9;
  // The Z80 disables interrupts when it takes one, so the handler needs the EI before its RET;
  // without it the game would return with interrupts off and wait in vain for the next.
  withRom.rom[0x0038] = 0xFB;
  withRom.rom[0x0039] = 0xC9;
  const RipOutcome with = RipOf(game, "g.z80", withRom);
  ASSERT_TRUE(with.ok) << with.refusal;
  EXPECT_TRUE(with.notes.empty());
}

std::string ReadFile(const std::filesystem::path& path) {
  // The stream buffer iterators take every byte as it is, white space included. A file that cannot
  // be opened gives an empty string, so a missing output shows up as a failed comparison.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(RipProgram, WritesAScriptThatKestruneRebuilds) {
  const std::filesystem::path folder = testing::MakeTemporaryFolder("kestrune-rip-");
  const TestGame game = MakeTestGame(Game(GameKind::kInterrupt, true), LIBSPECTRUM_ID_SNAPSHOT_Z80);
  {
    // The inner block closes the stream, and so flushes the snapshot to disk, before the program
    // is started to read it.
    std::ofstream out(folder / "game.z80", std::ios::binary);
    out.write(reinterpret_cast<const char*>(game.snapshot.data()),
              static_cast<std::streamsize>(game.snapshot.size()));
  }
  const testing::ProgramRun run =
      testing::RunProgram(KESTRUNE_RIP_BINARY,
                          {"game.z80", "-o", "out", "--frames", "100", "--verify-frames", "400",
                           "--name", "Theme", "--author", "Tester"},
                          folder);
  ASSERT_EQ(run.exit_status, 0) << run.output;
  EXPECT_NE(run.output.find("verified: 400 frames identical\n"), std::string::npos) << run.output;
  const std::string script = ReadFile(folder / "out" / "game.ini");
  // Searching backwards from position 0 can match only at the very start, so this tests what the
  // script begins with. The order counts: the author stands before the first newsong and so
  // applies to the file, while the name after it belongs to the song.
  EXPECT_EQ(script.rfind("author = Tester\r\nnewsong\r\nname = Theme\r\nsonglength = ", 0), 0u)
      << script;
  EXPECT_NE(script.find("codeaddress = #C000\r\n"), std::string::npos) << script;
  const std::string ripped = ReadFile(folder / "out" / "game.ay");
  // The ripped file is removed so that the one read after the build can only come from the build.
  // Were it left in place, the comparison could succeed without anything having been rebuilt.
  std::filesystem::remove(folder / "out" / "game.ay");
  const testing::ProgramRun build =
      testing::RunProgram(KESTRUNE_BINARY, {"game.ini"}, folder / "out");
  ASSERT_EQ(build.exit_status, 0) << build.output;
  EXPECT_EQ(ReadFile(folder / "out" / "game.ay"), ripped);

  // A refused rip writes nothing and exits 1; so does a snapshot that cannot be read.
  const TestGame silent = MakeTestGame(Game(GameKind::kSilent, true), LIBSPECTRUM_ID_SNAPSHOT_Z80);
  {
    std::ofstream out(folder / "silent.z80", std::ios::binary);
    out.write(reinterpret_cast<const char*>(silent.snapshot.data()),
              static_cast<std::streamsize>(silent.snapshot.size()));
    std::ofstream junk(folder / "junk.z80", std::ios::binary);
    junk << "no snapshot";
  }
  // One file is a valid snapshot whose rip is refused, the other no snapshot at all. Both must end
  // alike: exit status 1, a message that names the file, and not even the output folder created.
  for (const char* file : {"silent.z80", "junk.z80"}) {
    const testing::ProgramRun refused =
        testing::RunProgram(KESTRUNE_RIP_BINARY, {file, "-o", "refused", "--frames", "50"}, folder);
    EXPECT_EQ(refused.exit_status, 1) << file << refused.output;
    EXPECT_NE(refused.output.find(file), std::string::npos) << refused.output;
    EXPECT_FALSE(std::filesystem::exists(folder / "refused")) << file;
  }
  {
    // The image has the size of a 48K ROM, but the game is a 128K one, whose two ROMs of 16384
    // bytes make 32768.
    std::ofstream rom(folder / "48.rom", std::ios::binary);
    rom << std::string(16384, '\xFF');
  }
  const testing::ProgramRun wrongRom =
      testing::RunProgram(KESTRUNE_RIP_BINARY, {"game.z80", "--rom", "48.rom"}, folder);
  EXPECT_EQ(wrongRom.exit_status, 1);
  EXPECT_NE(wrongRom.output.find("a ROM image of the 128K holds 32768 bytes, this one 16384"),
            std::string::npos)
      << wrongRom.output;
  const testing::ProgramRun version =
      testing::RunProgram(KESTRUNE_RIP_BINARY, {"--version"}, folder);
  EXPECT_EQ(version.exit_status, 0);
  EXPECT_NE(version.output.find("libspectrum"), std::string::npos);
  std::filesystem::remove_all(folder);
}

#ifndef _WIN32
// The snapshot and the ROM image are read as the other programs read their inputs: a FIFO
// without a writer, a folder or a missing file is refused at once, never waited for.
TEST(RipProgram, InputsThatAreNoFilesAreRefusedAtOnce) {
  const std::filesystem::path folder = testing::MakeTemporaryFolder("kestrune-rip-");
  // Opening a FIFO for reading normally blocks until something opens it for writing, and nothing
  // here ever does.
  ASSERT_EQ(mkfifo((folder / "fifo.z80").c_str(), 0600), 0);
  std::filesystem::create_directory(folder / "folder.z80");
  // The ROM case needs a snapshot that reads well, so that the only thing left to refuse is the
  // FIFO given as the ROM image.
  const TestGame game = MakeTestGame(Game(GameKind::kInterrupt, true), LIBSPECTRUM_ID_SNAPSHOT_Z80);
  {
    std::ofstream out(folder / "game.z80", std::ios::binary);
    out.write(reinterpret_cast<const char*>(game.snapshot.data()),
              static_cast<std::streamsize>(game.snapshot.size()));
  }
  ASSERT_EQ(mkfifo((folder / "fifo.rom").c_str(), 0600), 0);
  const struct {
    std::vector<std::string> arguments;
    std::string said;
  } cases[] = {
      {{"fifo.z80"}, "kestrune-rip: fifo.z80: the snapshot is not a regular file\n"},
      {{"folder.z80"}, "kestrune-rip: folder.z80: the snapshot cannot be read\n"},
      {{"none.z80"}, "kestrune-rip: none.z80: the snapshot cannot be opened\n"},
      {{"game.z80", "--rom", "fifo.rom"},
       "kestrune-rip: fifo.rom: the ROM image is not a regular file\n"},
  };
  testing::RunOptions options;
  // Turns a program that waits on the FIFO into a failed test after 10 seconds instead of a test
  // run that hangs.
  options.time_limit = std::chrono::seconds(10);
  for (const auto& c : cases) {
    const testing::ProgramRun run =
        testing::RunProgram(KESTRUNE_RIP_BINARY, c.arguments, folder, options);
    EXPECT_EQ(run.exit_status, 1) << c.arguments[0] << run.output;
    // The whole output is compared, so the message must be the only thing printed.
    EXPECT_EQ(run.output, c.said);
  }
  std::filesystem::remove_all(folder);
}
#endif

TEST(RipRealSnapshot, VikingQuestVerifiesWithTheDefaults) {
  const std::filesystem::path file =
      std::filesystem::path(KESTRUNE_SNAPSHOTS_DIR) / "vikingquest.z80";
  // The snapshot is optional: where it is absent the test counts as skipped, not failed.
  if (!std::filesystem::exists(file)) GTEST_SKIP() << "no " << file;
  const std::string bytes = ReadFile(file);
  const snapshot::SnapshotRead read =
      snapshot::ReadSnapshot(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), file.string());
  ASSERT_TRUE(read.ok) << read.error;
  EXPECT_EQ(read.snapshot.model, snapshot::Model::kPentagon);
  EXPECT_EQ(read.snapshot.frameTstates, 71680u);
  // The song's later patterns lie past the first 30 seconds: the trace runs on through the
  // verification.
  const RipOutcome outcome = Rip(read.snapshot, RipOptions{});
  ASSERT_TRUE(outcome.ok) << outcome.refusal;
  EXPECT_EQ(outcome.verifiedFrames, 9000u);
  EXPECT_TRUE(outcome.traceExtended);
  // One frame fewer than the 9,001 of the generated long song. The trace ends 9,000 frames after
  // the frame of the first call, so here that call falls in frame 0 and not in frame 1.
  EXPECT_EQ(outcome.tracedFrames, 9000u);
  ASSERT_TRUE(outcome.plan);
  EXPECT_EQ(outcome.plan->slotPage[3], 4) << "the music's bank";
  EXPECT_TRUE(BlocksHold(*outcome.plan, *outcome.finding.entry));
  // The entry lies in the paged slot, so the bank checked above holds the play routine itself and
  // not just its data.
  EXPECT_GE(*outcome.finding.entry, 0xC000);
}

}  // namespace
}  // namespace kestrune::rip
