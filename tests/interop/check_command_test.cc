// kestrune-check, the command users run on a file, on the example built by kestrune.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "interop_support.h"

namespace kestrune::interop {
namespace {

class CheckCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* file : {"tune.ini", "player.bin", "melody.bin"}) {
      WriteBytes(dir_ / file, ReadBytes(ExamplesDir() / file));
    }
    const ProgramRun run = RunKestrune(dir_.path(), "tune.ini");
    ASSERT_EQ(run.exit_status, 0) << run.output;
  }

  ScratchDir dir_;
};

// The bytes 44 AC 00 00 (hex) give 0x44 + 0xAC00 = 44100. The top byte is widened to unsigned
// before its shift, so a value of 0x80 or more does not reach the sign bit of an int.
std::uint32_t LittleEndian32(const Bytes& bytes, std::size_t at) {
  return bytes.at(at) | (bytes.at(at + 1) << 8) | (bytes.at(at + 2) << 16) |
         (static_cast<std::uint32_t>(bytes.at(at + 3)) << 24);
}

// Counts matches that do not overlap. The part must not be empty, or the position would never
// advance.
std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size()) {
    ++count;
  }
  return count;
}

// The inspection of the example and the play check of both its songs: no finding, both start
// and sound at their melodies' first notes (C4 and, an octave up, C5).
TEST_F(CheckCommand, ReportsEverySongAsStartingAndSounding) {
  const ProgramRun run = RunProgram(KestruneCheckBinary().string(), {"tune.ay"}, dir_.path());
  EXPECT_EQ(run.exit_status, 0) << run.output;
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  EXPECT_EQ(run.output.rfind("tune.ay: 2 songs, ", 0), 0u) << run.output;
  EXPECT_NE(run.output.find("\n  song 0          \"Kestrel Theme\"\n"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("\n  author          \"Kestrune developers\"\n"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("\n    length        0:07.68 (384 frames)  fade 0:01.00 (50 frames)\n"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(Count(run.output, "\n    play          starts, level "), 2u) << run.output;
  // C4 is about 261.6 Hz and C5 about 523.3 Hz; the shortened patterns leave room for small
  // measuring differences.
  EXPECT_NE(run.output.find(" dBFS, tone 261."), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(" dBFS, tone 52"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("\n  findings        none\n"), std::string::npos) << run.output;
}

TEST_F(CheckCommand, RendersTheAskedSecondsOfATrackToWav) {
  const ProgramRun run =
      RunProgram(KestruneCheckBinary().string(),
                 {"--wav", "out.wav", "--track", "1", "--seconds", "1.5", "tune.ay"}, dir_.path());
  ASSERT_EQ(run.exit_status, 0) << run.output;
  // Song 1 counted from 0, as the reports count it: the second song, an octave up.
  EXPECT_EQ(run.output, "out.wav: track 1, 1.50 s, 44100 Hz stereo\n");
  const Bytes wav = ReadBytes(dir_ / "out.wav");
  ASSERT_GE(wav.size(), 44u);
  EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
  EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(LittleEndian32(wav, 24), 44100u);
  const std::uint32_t dataBytes = LittleEndian32(wav, 40);
  EXPECT_EQ(dataBytes, 44100u * 3 / 2 * 4);  // 1.5 s of 16-bit stereo frames
  EXPECT_EQ(wav.size(), 44u + dataBytes);
}

// The songs count from 0 as in the reports: a file of 2 songs has no song 2.
TEST_F(CheckCommand, RefusesATrackThatIsNotThere) {
  const ProgramRun run = RunProgram(KestruneCheckBinary().string(),
                                    {"--wav", "out.wav", "--track", "2", "tune.ay"}, dir_.path());
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "out.wav"));
  const ProgramRun first = RunProgram(KestruneCheckBinary().string(),
                                      {"--wav", "out.wav", "--track", "0", "tune.ay"}, dir_.path());
  EXPECT_EQ(first.exit_status, 0) << first.output;
}

// A WAV file that cannot be created: the system's reason, the run failed.
TEST_F(CheckCommand, AWavFileThatCannotBeWrittenGivesTheSystemsReason) {
  testing::RunOptions options;
  options.errors = testing::StandardError::kCaptured;
  const ProgramRun run =
      RunProgram(KestruneCheckBinary().string(),
                 {"--wav", "missing/out.wav", "--seconds", "0.2", "tune.ay"}, dir_.path(), options);
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_NE(run.errors.find("cannot create missing/out.wav: " + std::string(std::strerror(ENOENT))),
            std::string::npos)
      << run.errors;
}

}  // namespace
}  // namespace kestrune::interop
