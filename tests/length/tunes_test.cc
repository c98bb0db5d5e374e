// The test tunes end as their sources say, and libgme plays what the search found: the two
// periods of a loop sound the same frame by frame, and a silence is silent.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "check/length/song_length.h"
#include "length_support.h"

namespace kestrune::length::testing {
namespace {

struct TuneCase {
  const char* label;
  TuneSong song;
  SongEnd end;
  std::uint32_t intro;
  std::uint32_t loop;
  bool exact;
  std::uint32_t machineIntro;  // where the whole machine repeats, when exact
  std::uint32_t machineLoop;
};

// Why each answer is what it is: the comment at the head of each tune's source.
const TuneCase kTunes[] = {
    {"intro of 40 steps, loop of 50",
     {"stepper", kTuneAddress, 40, 50},
     SongEnd::kLoop,
     40,
     50,
     true,
     41,
     50},
    {"the same with a free-running counter",
     {"stepper", kTuneSecondInit, 40, 50},
     SongEnd::kLoop,
     40,
     50,
     false,
     0,
     0},
    {"the same with a counter of 256 frames",
     {"stepper", kTuneThirdInit, 40, 50},
     SongEnd::kLoop,
     40,
     50,
     true,
     41,
     6400},
    {"no intro step", {"stepper", kTuneAddress, 0, 7}, SongEnd::kLoop, 1, 7, true, 1, 7},
    {"silence, the machine at rest",
     {"silence", kTuneAddress},
     SongEnd::kSilence,
     61,
     0,
     true,
     0,
     0},
    {"silence, a counter going on",
     {"silence", kTuneSecondInit},
     SongEnd::kSilence,
     61,
     0,
     false,
     0,
     0},
    {"envelope restarts", {"envelope", kTuneAddress}, SongEnd::kLoop, 1, 24, true, 25, 24},
    {"envelope restarts, a free-running counter",
     {"envelope", kTuneSecondInit},
     SongEnd::kLoop,
     1,
     24,
     false,
     0,
     0},
    {"CPC ports", {"cpc"}, SongEnd::kLoop, 20, 36, true, 21, 36},
    {"runaway", {"runaway"}, SongEnd::kRunaway, 11, 0, false, 0, 0},
};

TEST(TuneLengths, EachTuneEndsAsItsSourceSays) {
  for (const TuneCase& c : kTunes) {
    SCOPED_TRACE(c.label);
    const SongLength found = FindSongLength(ImageOf(c.song), LengthOptions());
    EXPECT_EQ(found.end, c.end);
    EXPECT_EQ(found.introFrames, c.intro);
    EXPECT_EQ(found.loopFrames, c.loop);
    EXPECT_EQ(found.exact, c.exact);
    EXPECT_EQ(found.machineIntroFrames, c.machineIntro);
    EXPECT_EQ(found.machineLoopFrames, c.machineLoop);
  }
}

TEST(TuneLengths, TwoSongsOfOneFileHaveTheirOwnLoops) {
  const std::vector<TuneSong> songs = {{"stepper", kTuneAddress, 10, 30},
                                       {"stepper", kTuneAddress, 25, 45}};
  const SongLength first = FindSongLength(ImageOf(songs[0]), LengthOptions());
  const SongLength second = FindSongLength(ImageOf(songs[1]), LengthOptions());
  EXPECT_EQ(first.end, SongEnd::kLoop);
  EXPECT_EQ(first.introFrames, 10u);
  EXPECT_EQ(first.loopFrames, 30u);
  EXPECT_EQ(second.end, SongEnd::kLoop);
  EXPECT_EQ(second.introFrames, 25u);
  EXPECT_EQ(second.loopFrames, 45u);
}

// The suggestion follows the documented convention and the options.
TEST(TuneLengths, SuggestedLengthsFollowTheOptions) {
  LengthOptions options;
  options.loops = 3;
  options.fadeFrames = 100;
  const SongLength loop = FindSongLength(ImageOf({"stepper", kTuneAddress, 40, 50}), options);
  EXPECT_EQ(loop.suggestedLengthFrames, 40 + 3 * 50);
  EXPECT_EQ(loop.suggestedFadeFrames, 100);
  EXPECT_FALSE(loop.suggestionClamped);

  const SongLength silence = FindSongLength(ImageOf({"silence"}), options);
  EXPECT_EQ(silence.suggestedLengthFrames, 61);
  EXPECT_EQ(silence.suggestedFadeFrames, 0);

  // A silence shorter than asked for does not end the song; the counter keeps the machine from
  // repeating, so within a window of 200 frames nothing ends it.
  options.silenceFrames = 150;
  options.windowFrames = 200;
  const SongLength none = FindSongLength(ImageOf({"silence", kTuneSecondInit}), options);
  EXPECT_EQ(none.end, SongEnd::kNone);
  EXPECT_EQ(none.suggestedLengthFrames, 200);
  EXPECT_EQ(none.suggestedFadeFrames, 100);

  // 1,000 loops of 200 frames do not fit 16 bits.
  options = LengthOptions();
  options.loops = 1000;
  const SongLength clamped = FindSongLength(ImageOf({"stepper", kTuneAddress, 40, 200}), options);
  EXPECT_EQ(clamped.suggestedLengthFrames, kMaxStoredFrames);
  EXPECT_TRUE(clamped.suggestionClamped);
}

// An audible loop needs two whole periods inside the window: 40 + 2 * 50 frames.
TEST(TuneLengths, AnAudibleLoopNeedsTwoPeriodsInTheWindow) {
  LengthOptions options;
  options.windowFrames = 139;
  EXPECT_EQ(FindSongLength(ImageOf({"stepper", kTuneSecondInit, 40, 50}), options).end,
            SongEnd::kNone);
  options.windowFrames = 140;
  const SongLength found = FindSongLength(ImageOf({"stepper", kTuneSecondInit, 40, 50}), options);
  EXPECT_EQ(found.end, SongEnd::kLoop);
  EXPECT_EQ(found.introFrames, 40u);
  EXPECT_EQ(found.loopFrames, 50u);
}

// The example tune: sixteen notes of 12 frames (song 0) and of 6 frames (song 1).
TEST(TuneLengths, TheExampleTuneLoopsOverItsSixteenNotes) {
  SongImage song;
  song.init = 0x8000;
  song.interrupt = 0x8003;
  song.stack = 0x7FFE;
  song.loReg = 12;
  song.blocks.push_back(Block{0x8000, ReadFileBytes(ExamplesDir() / "player.bin")});
  song.blocks.push_back(Block{0xC000, ReadFileBytes(ExamplesDir() / "melody.bin")});
  const SongLength first = FindSongLength(song, LengthOptions());
  EXPECT_EQ(first.end, SongEnd::kLoop);
  EXPECT_EQ(first.loopFrames, 16u * 12);
  EXPECT_TRUE(first.exact);
  EXPECT_LT(first.introFrames, 16u * 12);
  song.hiReg = 1;
  song.loReg = 6;
  const SongLength second = FindSongLength(song, LengthOptions());
  EXPECT_EQ(second.end, SongEnd::kLoop);
  EXPECT_EQ(second.loopFrames, 16u * 6);
  EXPECT_TRUE(second.exact);
}

// The frames k < count whose levels differ between frame start + k and frame start + shift + k;
// each is reported as a test failure when `report`.
int LevelMismatches(const std::vector<double>& levels, std::uint32_t start, std::uint32_t shift,
                    std::uint32_t count, bool report) {
  int mismatches = 0;
  for (std::uint32_t k = 0; k < count; ++k) {
    if (SameLevel(levels[start + k], levels[start + shift + k])) continue;
    ++mismatches;
    if (report) {
      ADD_FAILURE() << "frame " << start + k << ": " << levels[start + k] << " dB, frame "
                    << start + shift + k << ": " << levels[start + shift + k] << " dB";
    }
  }
  return mismatches;
}

TEST(TuneLengthsWithLibgme, TheTwoPeriodsOfEachLoopSoundTheSame) {
  if (!KESTRUNE_HAVE_GME) GTEST_SKIP() << "libgme was not found when the tests were configured";
  std::vector<std::pair<std::string, std::vector<TuneSong>>> files;
  for (const TuneCase& c : kTunes) {
    if (c.end == SongEnd::kLoop) files.push_back({c.label, {c.song}});
  }
  files.push_back({"two songs of one file",
                   {{"stepper", kTuneAddress, 10, 30}, {"stepper", kTuneAddress, 25, 45}}});
  for (const auto& [label, songs] : files) {
    const Bytes file = BuildTuneFile(songs);
    for (std::size_t track = 0; track < songs.size(); ++track) {
      SCOPED_TRACE(label + ", track " + std::to_string(track));
      const SongLength found = FindSongLength(ImageOf(songs[track]), LengthOptions());
      ASSERT_EQ(found.end, SongEnd::kLoop);
      const std::uint32_t intro = found.introFrames;
      const std::uint32_t loop = found.loopFrames;
      const std::uint32_t frames = intro + 3 * loop + 2;
      const std::vector<double> levels = GmeFrameLevels(file, static_cast<int>(track), frames);
      ASSERT_EQ(levels.size(), frames);
      // The second period and the third, each after a whole period, sound the same; so does the
      // first, but for its first frame: that one still carries the output filter's answer to the
      // last frame of the intro, not of a period.
      EXPECT_EQ(LevelMismatches(levels, intro + loop, loop, loop, true), 0);
      EXPECT_EQ(LevelMismatches(levels, intro + 1, loop, loop - 1, true), 0);
      // The levels do change within a period, so that the comparisons above could fail: one
      // frame more or less between the two and they disagree.
      EXPECT_GT(LevelMismatches(levels, intro + loop, loop + 1, loop, false), 0);
      EXPECT_GT(LevelMismatches(levels, intro + loop, loop - 1, loop, false), 0);
    }
  }
}

TEST(TuneLengthsWithLibgme, EachSilenceIsSilentAndWhatComesBeforeItIsNot) {
  if (!KESTRUNE_HAVE_GME) GTEST_SKIP() << "libgme was not found when the tests were configured";
  for (const TuneCase& c : kTunes) {
    if (c.end != SongEnd::kSilence) continue;
    SCOPED_TRACE(c.label);
    const LengthOptions options;
    const SongLength found = FindSongLength(ImageOf(c.song), options);
    ASSERT_EQ(found.end, SongEnd::kSilence);
    const std::uint32_t start = found.introFrames;
    const std::vector<double> levels =
        GmeFrameLevels(BuildTuneFile({c.song}), 0, start + options.silenceFrames);
    ASSERT_EQ(levels.size(), start + options.silenceFrames);
    for (std::uint32_t frame = 0; frame < start; ++frame) {
      EXPECT_GT(levels[frame], -40.0) << "frame " << frame;
    }
    for (std::uint32_t frame = start; frame < levels.size(); ++frame) {
      EXPECT_LT(levels[frame], -60.0) << "frame " << frame;
    }
  }
}

}  // namespace
}  // namespace kestrune::length::testing
