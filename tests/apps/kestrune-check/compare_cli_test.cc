// kestrune-check --compare run as a user runs it: songs moved to other addresses or laid out
// otherwise play the same, a song changed by one note differs from that note on, and the
// command line's errors. Without libz80ex the program has no comparison, and only its usage
// error is checked.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/ay_craft.h"
#include "support/file_bytes.h"
#include "support/json_value.h"
#include "support/run_program.h"

namespace kestrune::check {
namespace {

namespace fs = std::filesystem;
using testing::CraftedFile;
using testing::CraftedLayout;
using testing::CraftedSong;

// A tune that runs wherever it is loaded: its code jumps nowhere, its frame counter lies at
// #C000. Init turns channel A's tone on; each frame then plays note (counter AND 3): tone
// period 100 + 16 n, volume 15 - 3 n.
std::string MovableTune() {
  const std::vector<std::uint8_t> code = {
      // init
      0x01, 0xFD, 0xFF, 0x3E, 0x07, 0xED, 0x79, 0x06, 0xBF, 0x3E, 0x3E, 0xED, 0x79, 0xC9,
      // interrupt, at init + 14
      0x2A, 0x00, 0xC0, 0x23, 0x22, 0x00, 0xC0, 0x7D, 0xE6, 0x03, 0x47, 0x87, 0x87, 0x87, 0x87,
      0xC6, 0x64, 0x5F, 0x78, 0x4F, 0x87, 0x81, 0xED, 0x44, 0xC6, 0x0F, 0x57, 0x01, 0xFD, 0xFF,
      0xAF, 0xED, 0x79, 0x06, 0xBF, 0xED, 0x59, 0x06, 0xFF, 0x3E, 0x08, 0xED, 0x79, 0x06, 0xBF,
      0xED, 0x51, 0xC9};
  return std::string(code.begin(), code.end());
}

CraftedSong MovableSong(std::uint16_t at, std::string name) {
  CraftedSong song;
  song.name = std::move(name);
  song.data.songLength = 500;
  song.points = {0x7FFE, at, static_cast<std::uint16_t>(at + 14)};
  song.blocks = {{at, MovableTune()}, {0xC000, std::string(2, '\0')}};
  return song;
}

// tests/length/tunes/heard.bin's song at `init`, its notes table patched by `patch`.
CraftedSong HeardSong(std::uint16_t init, const std::function<void(std::string&)>& patch = {}) {
  std::string code = testing::ReadFile(fs::path(KESTRUNE_LENGTH_TUNES_DIR) / "heard.bin");
  if (patch) patch(code);
  CraftedSong song;
  song.name = "heard";
  song.data.songLength = 500;
  song.points = {0x7FFE, init, 0x8003};
  song.blocks = {{0x8000, code}};
  return song;
}

class CompareCli : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = testing::MakeTemporaryFolder("kestrune-check-compare-"); }
  void TearDown() override {
    std::error_code error;
    fs::remove_all(folder_, error);
  }

  void Write(const std::string& name, const std::vector<CraftedSong>& songs,
             CraftedLayout layout = CraftedLayout::kRecordsTextsData,
             const std::string& author = "Composer") {
    CraftedFile file;
    file.author = author;
    file.misc = "compared";
    file.songs = songs;
    testing::WriteFile(folder_ / name, testing::LayOutFile(file, layout));
  }

  testing::ProgramRun Compare(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "--compare");
    testing::RunOptions options;
    options.errors = testing::StandardError::kCaptured;
    return testing::RunProgram(KESTRUNE_CHECK_BINARY, arguments, folder_, options);
  }

  fs::path folder_;
};

#define SKIP_WITHOUT_LENGTH()                                                                 \
  if (!KESTRUNE_CHECK_HAS_LENGTH) {                                                           \
    GTEST_SKIP() << "kestrune-check was built without libz80ex: no songs to run and compare"; \
  }

TEST_F(CompareCli, SongsMovedOrLaidOutOtherwisePlayTheSame) {
  SKIP_WITHOUT_LENGTH();
  Write("here.ay", {MovableSong(0x8000, "here")});
  // Another address, another name, another author, another layout, a song before it.
  Write("there.ay", {HeardSong(0x8000), MovableSong(0x9100, "there")},
        CraftedLayout::kInterleavedPerSong, "Someone else");
  Write("heard.ay", {HeardSong(0x8000), HeardSong(0x8006)}, CraftedLayout::kTextsFirst);
  struct Case {
    std::vector<std::string> arguments;
    std::string text;
  };
  const Case cases[] = {
      {{"here.ay", "there.ay:1"}, "here.ay:0 and there.ay:1: the same (5 frames compared)\n"},
      {{"--frames", "3000", "here.ay:0", "there.ay:1"},
       "here.ay:0 and there.ay:1: the same (3000 frames compared)\n"},
      // The same notes under a silent channel's counting tone period, in another file.
      {{"there.ay:0", "heard.ay:1", "--frames", "400"},
       "there.ay:0 and heard.ay:1: the same (400 frames compared)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const testing::ProgramRun run = Compare(c.arguments);
    EXPECT_EQ(run.exit_status, 0) << run.errors;
    EXPECT_EQ(run.output, c.text);
  }
}

TEST_F(CompareCli, ASongChangedByOneNoteDiffersFromThatFrame) {
  SKIP_WITHOUT_LENGTH();
  // The third note's tone period, 160, made 161: first played in frame 2 (init plays
  // note 0 in frame 0).
  Write("a.ay", {HeardSong(0x8000)});
  Write("b.ay", {HeardSong(0x8000, [](std::string& code) {
          const std::size_t notes = code.find(std::string("\x64\x0F\x82\x0C\xA0\x09", 6));
          ASSERT_NE(notes, std::string::npos);
          code[notes + 4] = static_cast<char>(161);
        })});
  const testing::ProgramRun text = Compare({"--frames", "40", "a.ay", "b.ay"});
  EXPECT_EQ(text.exit_status, 1);
  EXPECT_EQ(text.output, "a.ay:0 and b.ay:0: different from frame 2 (40 frames compared)\n");
  const testing::ProgramRun json = Compare({"--json", "--frames", "40", "a.ay", "b.ay:0"});
  EXPECT_EQ(json.exit_status, 1);
  const std::optional<testing::JsonValue> parsed =
      testing::ParseJson(json.output.substr(0, json.output.find('\n')));
  ASSERT_TRUE(parsed) << json.output;
  EXPECT_EQ(parsed->Find("verdict")->Bytes(), "different");
  EXPECT_EQ(parsed->Find("first_difference_frame")->number, 2);
  EXPECT_TRUE(parsed->Find("offset_frames")->is_null());
  EXPECT_EQ(parsed->Find("first")->Find("file")->Bytes(), "a.ay");
  EXPECT_EQ(parsed->Find("second")->Find("song")->number, 0);
  // Before that note the two are the same.
  EXPECT_EQ(Compare({"--frames", "2", "a.ay", "b.ay"}).exit_status, 0);
}

TEST_F(CompareCli, DuplicatesAreGroupedByTheMusicTheyPlay) {
  SKIP_WITHOUT_LENGTH();
  const auto changed = [](std::string& code) {
    const std::size_t notes = code.find(std::string("\x64\x0F\x82\x0C\xA0\x09", 6));
    ASSERT_NE(notes, std::string::npos);
    code[notes + 4] = static_cast<char>(161);
  };
  fs::create_directory(folder_ / "collection");
  Write("collection/a.ay", {MovableSong(0x8000, "a"), HeardSong(0x8000)});
  Write("collection/b.ay", {HeardSong(0x8000, changed), MovableSong(0x9100, "b")},
        CraftedLayout::kDataBeforeRecords, "Someone else");
  Write("c.ay", {HeardSong(0x8006), HeardSong(0x800F)}, CraftedLayout::kSharedData);
  testing::RunOptions options;
  options.errors = testing::StandardError::kCaptured;
  const testing::ProgramRun text = testing::RunProgram(
      KESTRUNE_CHECK_BINARY, {"--duplicates", "--frames", "90", "collection", "c.ay"}, folder_,
      options);
  EXPECT_EQ(text.exit_status, 0) << text.errors;
  // The movable tune at two addresses; the test tune plain and under a silent channel's tone
  // period (its end, after 100 frames, lies beyond the 90 compared); not the changed note.
  EXPECT_EQ(text.output,
            "same music: collection/a.ay:0 (from frame 1), collection/b.ay:1 (from frame 1)\n"
            "same music: collection/a.ay:1 (from frame 0), c.ay:0 (from frame 0), c.ay:1 (from "
            "frame 0)\n"
            "3 files, 6 sounding songs: 2 groups of the same music\n");
  const testing::ProgramRun json = testing::RunProgram(
      KESTRUNE_CHECK_BINARY, {"--duplicates", "--json", "-j", "2", "collection", "c.ay"}, folder_,
      options);
  EXPECT_EQ(json.exit_status, 0) << json.errors;
  const std::optional<testing::JsonValue> first =
      testing::ParseJson(json.output.substr(0, json.output.find('\n')));
  ASSERT_TRUE(first) << json.output;
  ASSERT_EQ(first->Find("songs")->array.size(), 2u);
  EXPECT_EQ(first->Find("songs")->array[1].Find("file")->Bytes(), "collection/b.ay");
  EXPECT_EQ(first->Find("songs")->array[1].Find("song")->number, 1);
  EXPECT_EQ(first->Find("offset_frames")->array.at(0).number, 1);
  // Over 30 s the end of c.ay's song 1 tells it apart: one group of two there.
  EXPECT_NE(json.output.find("{\"songs\": [{\"file\": \"collection/a.ay\", \"song\": 1}, "
                             "{\"file\": \"c.ay\", \"song\": 0}], \"offset_frames\": [0, 0]}\n"),
            std::string::npos)
      << json.output;
}

TEST_F(CompareCli, UsageErrors) {
  Write("a.ay", {MovableSong(0x8000, "a")});
  struct Case {
    std::vector<std::string> arguments;
    std::string error;
  };
  const std::vector<Case> cases = {
      {{"--compare", "a.ay"}, "--compare compares two songs, FILE[:SONG] each"},
      {{"--frames", "10", "a.ay"}, "--frames goes with --compare or --duplicates"},
      {{"--duplicates", "--compare", "a.ay", "a.ay"}, "--duplicates makes no other report"},
      {{"--duplicates"}, "no file given"},
      {{"--compare", "--frames", "0", "a.ay", "a.ay"},
       "--frames needs a number of frames from 1 to 1000000, not '0'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    testing::RunOptions options;
    options.errors = testing::StandardError::kCaptured;
    const testing::ProgramRun run =
        testing::RunProgram(KESTRUNE_CHECK_BINARY, c.arguments, folder_, options);
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_NE(run.errors.find(c.error), std::string::npos) << run.errors;
  }
  if (!KESTRUNE_CHECK_HAS_LENGTH) return;
  const testing::ProgramRun missing = Compare({"a.ay:0", "a.ay:3"});
  EXPECT_EQ(missing.exit_status, 2);
  EXPECT_NE(missing.errors.find("a.ay has no song 3 (it has 1, from 0)"), std::string::npos)
      << missing.errors;
  EXPECT_EQ(missing.output, "");
}

}  // namespace
}  // namespace kestrune::check
