// The example tune of examples/ built with kestrune and played with libgme: the credits, names
// and lengths that tune.ini gives, and the notes that player.asm takes from melody.bin.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "interop_support.h"
#include "sound_checks.h"

namespace kestrune::interop {
namespace {

// What tune.ini says, read with just enough of the script language for the forms it uses.
struct ExampleSong {
  std::string name;
  int lengthFrames = 0;
  int hireg = 0;
  int loreg = 0;
};

struct ExampleScript {
  std::string author;
  std::string misc;
  std::vector<std::string> blockFiles;
  std::vector<ExampleSong> songs;
};

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Decimal or "#" hexadecimal.
int Number(const std::string& text) {
  if (!text.empty() && text[0] == '#')
    return static_cast<int>(std::stol(text.substr(1), nullptr, 16));
  return std::stoi(text);
}

// Frames, or minutes ":" seconds.
int Frames(const std::string& text) {
  const auto colon = text.find(':');
  if (colon == std::string::npos) return Number(text);
  const double seconds =
      std::stoi(text.substr(0, colon)) * 60.0 + std::stod(text.substr(colon + 1));
  return static_cast<int>(std::lround(seconds * 50.0));
}

ExampleScript ReadExampleScript() {
  const Bytes bytes = ReadBytes(ExamplesDir() / "tune.ini");
  const std::string text(bytes.begin(), bytes.end());
  ExampleScript script;
  for (std::size_t start = 0; start < text.size();) {
    auto end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    const std::string line = Trim(text.substr(start, end - start));
    start = end + 2;
    if (line.empty()) continue;
    if (line == "newsong") {
      script.songs.emplace_back();
      continue;
    }
    const auto equals = line.find('=');
    if (equals == std::string::npos) {
      ADD_FAILURE() << "tune.ini: line without '=': " << line;
      continue;
    }
    const std::string key = Trim(line.substr(0, equals));
    const std::string value = Trim(line.substr(equals + 1));
    if (key == "author") script.author = value;
    if (key == "misc") script.misc = value;
    if (key == "codename") script.blockFiles.push_back(value);
    if (script.songs.empty()) continue;
    ExampleSong& song = script.songs.back();
    if (key == "name") song.name = value;
    if (key == "songlength") song.lengthFrames = Frames(value);
    if (key == "hireg") song.hireg = Number(value);
    if (key == "loreg") song.loreg = Number(value);
  }
  return script;
}

// The tone periods of melody.bin: 16-bit words, low byte first, up to the 0 that ends them.
std::vector<int> MelodyPeriods() {
  const Bytes bytes = ReadBytes(ExamplesDir() / "melody.bin");
  std::vector<int> periods;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const int period = bytes[i] | (bytes[i + 1] << 8);
    if (period == 0) break;
    periods.push_back(period);
  }
  return periods;
}

class ExampleTune : public ::testing::Test {
 protected:
  // Builds the example the way a user does: from inside the folder that holds its files.
  void SetUp() override {
    script_ = ReadExampleScript();
    ASSERT_GE(script_.songs.size(), 2u);
    WriteBytes(dir_ / "tune.ini", ReadBytes(ExamplesDir() / "tune.ini"));
    for (const std::string& file : script_.blockFiles) {
      WriteBytes(dir_ / file, ReadBytes(ExamplesDir() / file));
    }
    const ProgramRun run = RunKestrune(dir_.path(), "tune.ini");
    ASSERT_EQ(run.exit_status, 0) << run.output;
    ASSERT_EQ(run.output, "");
    ASSERT_TRUE(std::filesystem::exists(dir_ / "tune.ay"));
  }

  ScratchDir dir_;
  ExampleScript script_;
};

TEST_F(ExampleTune, LibgmeReadsTheTracksCreditsAndLengthsOfTheScript) {
  std::optional<check::GmePlayer> player = OpenWithGme(dir_ / "tune.ay");
  ASSERT_TRUE(player);
  EXPECT_EQ(player->SystemName(), "ZX Spectrum");
  ASSERT_EQ(player->TrackCount(), static_cast<int>(script_.songs.size()));
  for (int track = 0; track < player->TrackCount(); ++track) {
    SCOPED_TRACE("track " + std::to_string(track));
    std::string error;
    std::optional<check::TrackInfo> info = player->Info(track, &error);
    ASSERT_TRUE(info) << error;
    const ExampleSong& song = script_.songs[static_cast<std::size_t>(track)];
    EXPECT_EQ(info->song, song.name);
    EXPECT_EQ(info->author, script_.author);
    EXPECT_EQ(info->comment, script_.misc);
    EXPECT_EQ(info->lengthMs, song.lengthFrames * 20);
    EXPECT_EQ(info->playLengthMs, song.lengthFrames * 20);
  }
}

// player.asm holds each note for loreg frames and shifts its period right hireg times. Every note
// of the melody, and the first again after the table's end, must sound at its frequency.
TEST_F(ExampleTune, EverySongPlaysTheMelodyWithItsTempoAndOctave) {
  const std::vector<int> periods = MelodyPeriods();
  ASSERT_GE(periods.size(), 8u);
  std::optional<check::GmePlayer> player = OpenWithGme(dir_ / "tune.ay");
  ASSERT_TRUE(player);
  for (int track = 0; track < player->TrackCount(); ++track) {
    const ExampleSong& song = script_.songs[static_cast<std::size_t>(track)];
    ASSERT_GE(song.loreg, 4) << "the windows below need notes of 4 frames or more";
    const check::StartResult start = player->Start(track);
    ASSERT_TRUE(start.started()) << start.error;
    EXPECT_EQ(start.warning, "") << "track " << track;
    const std::size_t notes = periods.size() + 1;
    const double frame = 1.0 / 50.0;
    std::string error;
    const std::vector<double> mono =
        check::ToMono(player->Render(static_cast<double>(notes * song.loreg + 1) * frame, &error));
    ASSERT_EQ(error, "");
    for (std::size_t k = 0; k < notes; ++k) {
      const int period = periods[k % periods.size()] >> song.hireg;
      // A frame of margin at both ends: the first frame interrupt may come at once or a frame on.
      const double from = (static_cast<double>(k * song.loreg) + 1.0) * frame;
      const double length = (song.loreg - 2) * frame;
      const std::span<const double> window =
          check::Window(mono, static_cast<std::size_t>(std::lround(from * check::kSampleRate)),
                        static_cast<std::size_t>(std::lround(length * check::kSampleRate)));
      const double expected = check::AyToneFrequency(period);
      const double measured = check::DominantFrequency(window, check::kSampleRate);
      EXPECT_GT(check::RmsLevelDb(window), check::kSilenceLevelDb);
      EXPECT_TRUE(SameFrequency(measured, expected))
          << "track " << track << " note " << k << ": period " << period << " programmed "
          << expected << " Hz, measured " << measured << " Hz";
    }
  }
}

}  // namespace
}  // namespace kestrune::interop
