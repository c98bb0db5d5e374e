// What a listener hears: the sound stream keeps what reaches the output and nothing else, the
// search finds the heard loop beneath the machine's, a pause is no end, and libgme plays the
// same sound for the same stream.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "check/length/heard_compare.h"
#include "check/length/song_length.h"
#include "length_support.h"
#include "machine/player_machine.h"
#include "machine/sound_stream.h"

#if KESTRUNE_HAVE_GME
#include "check/inspect/inspection.h"
#include "check/length/heard_confirmation.h"
#include "check/length/length_check.h"
#endif

namespace kestrune::length::testing {
namespace {

// The entry points of tunes/heard.asm.
constexpr std::uint16_t kPlain = 0x8000;
constexpr std::uint16_t kHidden = 0x8006;
constexpr std::uint16_t kLate = 0x8009;
constexpr std::uint16_t kPause = 0x800C;
constexpr std::uint16_t kEnd = 0x800F;
constexpr std::uint16_t kTicking = 0x8012;

// One frame of the stream from the registers `regs`, with `write` done half-way through it
// (nothing when `reg` is negative).
HeardFrame FrameWith(const AyRegisters& regs, int reg, std::uint8_t value,
                     std::uint64_t at = 30000) {
  SoundStream stream;
  stream.Reset(regs, 0);
  stream.EndFrame(kSpectrumFrameTstates);
  AyRegisters now = regs;
  if (reg >= 0) {
    now[static_cast<std::size_t>(reg)] = value;
    stream.Written(now, reg, kSpectrumFrameTstates + at);
  }
  return stream.EndFrame(2 * kSpectrumFrameTstates);
}

AyRegisters Registers(std::initializer_list<std::pair<int, std::uint8_t>> values) {
  AyRegisters regs = PowerOnRegisters();
  for (const auto& [reg, value] : values) regs[static_cast<std::size_t>(reg)] = value;
  return regs;
}

TEST(SoundStream, KeepsWhatReachesTheOutputAndNothingElse) {
  struct Case {
    const char* label;
    AyRegisters regs;
    int reg;
    std::uint8_t value;
    bool heard;
  };
  // Channel A at volume 12 with its tone on (mixer 0x3E), B and C at volume 0.
  const AyRegisters toneA = Registers({{7, 0x3E}, {8, 12}});
  const AyRegisters noiseA = Registers({{7, 0x37}, {8, 12}});  // noise on A, tones off
  const AyRegisters envelopeA = Registers({{7, 0x3E}, {8, 0x10}, {13, 9}});
  const Case cases[] = {
      {"a sounding tone's period", toneA, 0, 99, true},
      {"a silent channel's tone period", toneA, 2, 99, false},
      {"the tone period of a channel with its tone off", noiseA, 1, 3, false},
      {"the noise period, no channel taking noise", toneA, 6, 7, false},
      {"the noise period, a sounding channel taking it", noiseA, 6, 7, true},
      {"noise turned on for a channel at volume 0", toneA, 7, 0x2E, false},
      {"a sounding channel's volume", toneA, 8, 11, true},
      {"the envelope's period, no channel following it", toneA, 11, 40, false},
      {"the envelope's shape, no channel following it", toneA, 13, 14, false},
      {"the envelope's period, a channel following it", envelopeA, 11, 40, true},
      {"the same shape written again: the envelope restarts", envelopeA, 13, 9, true},
      {"a channel at volume 0 turned to the envelope", toneA, 9, 0x10, true},
      {"the chip's I/O ports", toneA, 14, 0x55, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(FrameWith(c.regs, c.reg, c.value) != FrameWith(c.regs, -1, 0), c.heard);
  }
  // A write moved within its slot of the frame is heard the same; into another slot, not.
  EXPECT_EQ(FrameWith(toneA, 0, 99, 30000), FrameWith(toneA, 0, 99, 30000 + 100));
  EXPECT_NE(FrameWith(toneA, 0, 99, 30000), FrameWith(toneA, 0, 99, 30000 + kSlotTstates));
}

TEST(SoundStream, AValueHeldForAFewTStatesIsNotHeard) {
  // Channel B sounding at tone period 0x238; the player sets 0x177 byte by byte, `gap` T-states
  // apart, low byte first or high byte first: in between it passes through 0x277 or 0x138.
  const AyRegisters regs = Registers({{7, 0x3D}, {9, 12}, {2, 0x38}, {3, 0x02}});
  const auto frame = [&](bool lowFirst, std::uint64_t gap) {
    SoundStream stream;
    stream.Reset(regs, 0);
    stream.EndFrame(kSpectrumFrameTstates);
    AyRegisters now = regs;
    const std::uint64_t at = kSpectrumFrameTstates + 100;
    for (const int reg : lowFirst ? std::vector<int>{2, 3} : std::vector<int>{3, 2}) {
      now[static_cast<std::size_t>(reg)] = reg == 2 ? 0x77 : 0x01;
      stream.Written(now, reg, reg == (lowFirst ? 2 : 3) ? at : at + gap);
    }
    return stream.EndFrame(2 * kSpectrumFrameTstates);
  };
  EXPECT_EQ(frame(true, 24), frame(false, 24));
  EXPECT_EQ(frame(true, 24), frame(true, kTransientTstates - 1));
  // Held for longer, the passing period is heard.
  EXPECT_NE(frame(true, 24), frame(true, kTransientTstates));
  EXPECT_NE(frame(true, kTransientTstates), frame(false, kTransientTstates));
}

TEST(SoundStream, BeeperEdgesMayMoveAcrossFrameBoundariesButNotChangeTheirNumber) {
  const auto frames = [](std::vector<std::uint32_t> edges) {
    std::vector<HeardFrame> out;
    for (const std::uint32_t count : edges) out.push_back(HeardFrame{1, count});
    return out;
  };
  const auto alike = [](const std::vector<HeardFrame>& a, const std::vector<HeardFrame>& b) {
    HeardMatch match;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (!match.Next(a[i], b[i])) return false;
    }
    return true;
  };
  const std::vector<HeardFrame> tune = frames({12, 12, 260, 14, 16, 14, 12, 12, 12, 12});
  // Two edges later into the next frame, a burst four edges shorter and the next one longer.
  EXPECT_TRUE(alike(tune, frames({10, 14, 256, 18, 16, 14, 12, 12, 12, 12})));
  // Two more edges a frame from some frame on: a higher note.
  EXPECT_FALSE(alike(tune, frames({12, 12, 260, 16, 18, 16, 14, 14, 14, 14})));
  // The chip's part must be the same.
  std::vector<HeardFrame> other = tune;
  other[5].chip = 2;
  EXPECT_FALSE(alike(tune, other));
}

struct HeardCase {
  const char* label;
  std::uint16_t init;
  SongEnd end;
  bool exact;
  std::uint32_t intro;
  std::uint32_t loop;
  std::uint32_t heardIntro;
  std::uint32_t heardLoop;  // 0: no loop
  std::uint32_t machineLoop;
};

// Why each answer is what it is: the head of tunes/heard.asm. Frame 0 starts from the chip as
// reset, before init sets the mixer: the loops start at frame 1.
const HeardCase kHeard[] = {
    {"the four notes", kPlain, SongEnd::kLoop, true, 1, 4, 1, 4, 4},
    {"a machine period of 16 over a heard one of 4", kHidden, SongEnd::kLoop, true, 1, 16, 1, 4,
     16},
    {"an intro of inaudible writes", kLate, SongEnd::kLoop, true, 40, 4, 1, 4, 4},
    // Frame 600 starts at volume 0, with nothing else heard: as frame 0 does.
    {"a pause of 10 s", kPause, SongEnd::kLoop, true, 1, 600, 0, 600, 600},
    {"a true end", kEnd, SongEnd::kSilence, false, 101, 0, 101, 0, 0},
    // The second look: the machine and the registers written never repeat, the sound does.
    {"a heard loop where the search finds none", kTicking, SongEnd::kNone, false, 0, 0, 1, 4, 0},
};

TEST(HeardLengths, EachSongEndsAsTheListenerHearsIt) {
  for (const HeardCase& c : kHeard) {
    SCOPED_TRACE(c.label);
    const SongLength found = FindSongLength(ImageOf({"heard", c.init}), LengthOptions());
    EXPECT_EQ(found.end, c.end);
    EXPECT_EQ(found.exact, c.exact);
    EXPECT_EQ(found.introFrames, c.intro);
    EXPECT_EQ(found.loopFrames, c.loop);
    EXPECT_EQ(found.heardIntroFrames, c.heardIntro);
    EXPECT_EQ(found.heardLoopFrames, c.heardLoop);
    EXPECT_EQ(found.machineLoopFrames, c.machineLoop);
    // The suggestion counts the heard loops.
    if (c.heardLoop != 0) {
      EXPECT_EQ(found.suggestedLengthFrames, c.heardIntro + 2 * c.heardLoop);
    } else {
      EXPECT_EQ(found.suggestedLengthFrames, c.intro);
    }
  }
}

TEST(HeardLengths, ASilenceLongerThanTheSearchAllowsIsStillAPause) {
  // A pause of 10 s is longer than the 3 s of silence that end a song; the song goes on.
  LengthOptions options;
  options.silenceFrames = 50;
  const SongLength found = FindSongLength(ImageOf({"heard", kPause}), options);
  EXPECT_EQ(found.end, SongEnd::kLoop);
  EXPECT_EQ(found.machineLoopFrames, 600u);
  // A silence that lasts to the end of the window is an end, even where the machine goes on.
  options.windowFrames = 450;
  const SongLength cut = FindSongLength(ImageOf({"heard", kPause}), options);
  EXPECT_EQ(cut.end, SongEnd::kSilence);
  EXPECT_EQ(cut.introFrames, 101u);
}

// Runs a song for `frames` frames and gives its heard stream and its sound hashes.
void RunStreams(std::uint16_t init, std::uint32_t frames, std::vector<HeardFrame>& heard,
                std::vector<std::uint64_t>& sound) {
  PlayerMachine machine(ImageOf({"heard", init}), kSpectrumFrameTstates);
  for (std::uint32_t frame = 0; frame < frames; ++frame) {
    machine.RunFrame();
    heard.push_back(machine.lastHeard());
    sound.push_back(machine.lastSound().hash);
  }
}

TEST(HeardLengthsWithLibgme, TheSameStreamSoundsTheSame) {
  if (!KESTRUNE_HAVE_GME) GTEST_SKIP() << "libgme was not found when the tests were configured";
#if KESTRUNE_HAVE_GME
  constexpr std::uint32_t kFrames = 200;
  std::vector<HeardFrame> plainHeard, hiddenHeard, lateHeard;
  std::vector<std::uint64_t> plainSound, hiddenSound, lateSound;
  RunStreams(kPlain, kFrames, plainHeard, plainSound);
  RunStreams(kHidden, kFrames, hiddenHeard, hiddenSound);
  RunStreams(kLate, kFrames, lateHeard, lateSound);
  // The machine's sound differs, the heard stream does not ...
  EXPECT_NE(plainSound, hiddenSound);
  EXPECT_NE(plainSound, lateSound);
  EXPECT_EQ(plainHeard, hiddenHeard);
  EXPECT_EQ(plainHeard, lateHeard);
  // ... and libgme plays the same.
  const Bytes file =
      BuildTuneFile({{"heard", kPlain}, {"heard", kHidden}, {"heard", kLate}, {"heard", kEnd}});
  const std::vector<double> plain = GmeFrameLevels(file, 0, kFrames);
  const std::vector<double> ending = GmeFrameLevels(file, 3, kFrames);
  ASSERT_EQ(plain.size(), kFrames);
  ASSERT_EQ(ending.size(), kFrames);
  for (int track : {1, 2}) {
    SCOPED_TRACE(track);
    const std::vector<double> levels = GmeFrameLevels(file, track, kFrames);
    ASSERT_EQ(levels.size(), kFrames);
    for (std::uint32_t frame = 0; frame < kFrames; ++frame) {
      EXPECT_TRUE(check::SameFrameLevel(plain[frame], levels[frame])) << "frame " << frame;
    }
  }
  // A stream that differs sounds different: the end's silence from frame 101 on.
  EXPECT_TRUE(check::SameFrameLevel(plain[99], ending[99]));
  EXPECT_FALSE(check::SameFrameLevel(plain[150], ending[150]));
#endif
}

TEST(HeardLengthsWithLibgme, LibgmeBearsOutTheHeardLoopsAndNotAWrongOne) {
  if (!KESTRUNE_HAVE_GME) GTEST_SKIP() << "libgme was not found when the tests were configured";
#if KESTRUNE_HAVE_GME
  const Bytes bytes = BuildTuneFile({{"heard", kHidden}, {"heard", kLate}});
  const std::string_view file(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  using check::LoopFrames;
  EXPECT_EQ(check::LibgmeHeardIntro(file, 0, LoopFrames{1, 4}, LoopFrames{1, 16}, 0), 1u);
  EXPECT_EQ(check::LibgmeHeardIntro(file, 1, LoopFrames{1, 4}, LoopFrames{40, 4}, 0), 1u);
  // A period of 3 or 2 frames is not what libgme plays, from any intro.
  EXPECT_EQ(check::LibgmeHeardIntro(file, 0, LoopFrames{1, 3}, LoopFrames{1, 16}, 0), std::nullopt);
  EXPECT_EQ(check::LibgmeHeardIntro(file, 1, LoopFrames{1, 2}, LoopFrames{40, 4}, 0), std::nullopt);
#endif
}

TEST(HeardLengthsWithLibgme, KestruneCheckKeepsTheHeardLoopsLibgmeBearsOut) {
  if (!KESTRUNE_HAVE_GME) GTEST_SKIP() << "libgme was not found when the tests were configured";
#if KESTRUNE_HAVE_GME
  const Bytes bytes = BuildTuneFile({{"heard", kHidden}, {"heard", kTicking}});
  const check::Inspection inspection =
      check::Inspect(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  const LengthOptions options;
  const std::optional<check::SongLength> hidden = check::MeasureSongLength(inspection, 0, options);
  ASSERT_TRUE(hidden);
  EXPECT_EQ(hidden->loopFrames, 16);
  EXPECT_EQ(hidden->heardLoopFrames, 4);
  EXPECT_EQ(hidden->suggestedLengthFrames, 1 + 2 * 4);
  // The second look's loop, with no machine loop to measure it against.
  const std::optional<check::SongLength> ticking = check::MeasureSongLength(inspection, 1, options);
  ASSERT_TRUE(ticking);
  EXPECT_EQ(ticking->end, check::SongEnd::kNone);
  EXPECT_EQ(ticking->heardIntroFrames, 1);
  EXPECT_EQ(ticking->heardLoopFrames, 4);
  EXPECT_EQ(ticking->suggestedLengthFrames, 1 + 2 * 4);
#endif
}

TEST(LibgmeGrid, FramesLastWhatLibgmesClockRatioMakesThem) {
  if (!KESTRUNE_HAVE_GME) GTEST_SKIP() << "libgme was not found when the tests were configured";
#if KESTRUNE_HAVE_GME
  // 70,938 clocks at 815 / 65,536 samples a clock: 882.18 samples, 9 more than 882 a second.
  EXPECT_EQ(check::LibgmeFrameStart(1, 0), 882u);
  EXPECT_EQ(check::LibgmeFrameStart(50, 0), 44108u);
  EXPECT_EQ(check::LibgmeFrameStart(45000, 0), 45000ull * 70938 * 815 / 65536);
  // On the CPC's clock from frame 1 on: 40,000 clocks at 1,445 / 65,536.
  EXPECT_EQ(check::LibgmeFrameStart(51, 1), 882u + 50ull * 40000 * 1445 / 65536);
#endif
}

TEST(HeardCompare, SameOffsetStretchOrDifferent) {
  // A stream of 1,000 frames that never repeats, the chip's part numbering the frames.
  const auto stream = [](std::int64_t shift, std::uint32_t changedFrom, std::uint32_t changedTo) {
    std::vector<HeardFrame> frames;
    for (std::int64_t t = 0; t < 1000 + kMaxCompareOffset; ++t) {
      const bool changed = t >= changedFrom && t <= changedTo;
      frames.push_back(HeardFrame{static_cast<std::uint64_t>(t - shift) + (changed ? 5000 : 0), 0});
    }
    return frames;
  };
  struct Case {
    const char* label;
    std::vector<HeardFrame> second;
    HeardComparison::Verdict verdict;
    std::int64_t offset;
    std::uint32_t first;
    std::uint32_t last;
  };
  using Verdict = HeardComparison::Verdict;
  const std::vector<HeardFrame> first = stream(0, 1u << 30, 0);
  const Case cases[] = {
      {"the same", stream(0, 1u << 30, 0), Verdict::kSame, 0, 0, 0},
      {"the second 25 frames later", stream(25, 1u << 30, 0), Verdict::kOffset, 25, 0, 0},
      {"the second 7 frames sooner", stream(-7, 1u << 30, 0), Verdict::kOffset, -7, 0, 0},
      {"frames 100 to 149 changed", stream(0, 100, 149), Verdict::kStretch, 0, 100, 149},
      {"changed from frame 300 on", stream(0, 300, 1u << 30), Verdict::kDifferent, 0, 300, 0},
      {"changed for most of it", stream(0, 10, 900), Verdict::kDifferent, 0, 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const HeardComparison result = CompareHeard(first, c.second, 1000);
    EXPECT_EQ(result.verdict, c.verdict);
    EXPECT_EQ(result.frames, 1000u);
    EXPECT_EQ(result.offsetFrames, c.offset);
    EXPECT_EQ(result.firstDifference, c.first);
    EXPECT_EQ(result.lastDifference, c.last);
  }
}

}  // namespace
}  // namespace kestrune::length::testing
