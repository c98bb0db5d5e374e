// kestrune-check with its play checks over the real files of public collections, when they are
// at hand: no file crashes or hangs the program, every song libgme can load is played, and
// SMC1's songs 7 and 8, which crash libgme, are kept from it by the reader's finding.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/json_value.h"
#include "support/run_program.h"

namespace kestrune::interop {
namespace {

TEST(CheckSamplesPlayTest, EverySongPlayedOrKeptForAReason) {
  const std::filesystem::path samples = KESTRUNE_SAMPLES_DIR;
  if (!std::filesystem::is_directory(samples)) GTEST_SKIP() << "no folder " << samples;
  const testing::ProgramRun run =
      testing::RunProgram(KESTRUNE_CHECK_BINARY, {"--json", "--seconds", "1", samples.string()},
                          std::filesystem::temp_directory_path());
  // SMC1's songs 7 and 8 are errors; the run itself ended normally.
  EXPECT_EQ(run.exit_status, 1);
  int files = 0;
  for (std::size_t at = 0; at < run.output.size();) {
    const std::size_t end = run.output.find('\n', at);
    ASSERT_NE(end, std::string::npos);
    const std::optional<testing::JsonValue> json =
        testing::ParseJson(run.output.substr(at, end - at));
    at = end + 1;
    ASSERT_TRUE(json);
    ++files;
    const std::string path = json->Find("file")->Bytes().value_or("");
    const std::string name = std::filesystem::path(path).filename().string();
    SCOPED_TRACE(name);
    for (const testing::JsonValue& finding : json->Find("findings")->array) {
      const std::string code = finding.Find("code")->Bytes().value_or("");
      EXPECT_NE(code, "player-crash") << finding.Find("message")->Bytes().value_or("");
      EXPECT_NE(code, "player-hang");
      EXPECT_NE(code, "player-refuses");
    }
    const testing::JsonValue* play = json->Find("play");
    ASSERT_NE(play, nullptr);
    ASSERT_EQ(play->array.size(), json->Find("songs")->array.size());
    std::string line = name + ":";
    for (std::size_t song = 0; song < play->array.size(); ++song) {
      const testing::JsonValue& result = play->array[song];
      const bool kept = name == "zesarux__Spectrum-Demos__SMC1.ay" && (song == 7 || song == 8);
      if (kept) {
        EXPECT_TRUE(result.Find("starts")->is_null()) << song;
        line += " [" + std::to_string(song) + ": not played]";
        continue;
      }
      EXPECT_TRUE(result.Find("starts")->boolean) << song;
      const testing::JsonValue* level = result.Find("level_dbfs");
      const testing::JsonValue* tone = result.Find("tone_hz");
      char text[96];
      std::snprintf(
          text, sizeof text, " [%zu: %s dBFS, %s Hz]", song,
          level->is_null() ? "silent" : std::to_string(level->number).substr(0, 6).c_str(),
          tone->is_null() ? "-" : std::to_string(tone->number).substr(0, 6).c_str());
      line += text;
      if (const testing::JsonValue* warning = result.Find("warning"); !warning->is_null()) {
        line += " (" + warning->Bytes().value_or("?") + ")";
      }
    }
    std::printf("%s\n", line.c_str());
  }
  int ay_files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(samples)) {
    ay_files += entry.path().extension() == ".ay" ? 1 : 0;
  }
  EXPECT_EQ(files, ay_files);
}

}  // namespace
}  // namespace kestrune::interop
