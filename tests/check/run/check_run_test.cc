// The run over the inputs with parts that add per-song results: what it settles once every part
// is done with a file, before the file's report is written.
#include "check/run/check_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "check/check_files.h"
#include "support/file_bytes.h"
#include "support/json_value.h"
#include "support/run_program.h"

namespace kestrune::check {
namespace {

// A part that has its results at once: song 1 refused by the player, with its finding, then both
// songs measured, and a length-hang finding of song 0 added last.
class FinishedAtOnce : public SongChecks {
 public:
  void Start(FileReport& report) override {
    report.play.assign(2, SongPlay{SongPlay::Outcome::kStarted, "", -20.0, 440.0, true});
    report.play[1] = SongPlay{SongPlay::Outcome::kRefused, "bad track", 0, 0, false};
    Finding refused = SongEntryFinding(report, 1);
    refused.kind = FindingKind::kPlayerRefuses;
    report.findings.push_back(refused);
    report.lengths.assign(2, SongLength{SongEnd::kSilence, 61, 0, true, 61, 0});
    Finding hang = SongEntryFinding(report, 0);
    hang.kind = FindingKind::kLengthHang;
    report.findings.push_back(hang);
  }
  bool Pending(const FileReport&) const override { return false; }
  bool WaitForOne() override { return false; }
};

std::string CheckWithThePart(const std::filesystem::path& file, bool json) {
  CheckOptions options;
  options.paths = {file.string()};
  options.json = json;
  FinishedAtOnce part;
  std::string out;
  RunCheck(options, {&part}, [&](std::string_view bytes) {
    out.append(bytes);
    return true;
  });
  return out;
}

TEST(CheckRunTest, FindingsInSongOrderAndNoLengthForASongThePlayerRefused) {
  const std::filesystem::path folder = testing::MakeTemporaryFolder("kestrune-check-run-");
  ASSERT_FALSE(folder.empty());
  testing::WriteFile(folder / "t.ay", testing::SoundTwoSongs());
  const std::string text = CheckWithThePart(folder / "t.ay", false);
  EXPECT_NE(text.find("    found length  silence after 0:01.22 (61 frames), for ever"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("    found length  not measured: player-refuses at 24\n"), std::string::npos)
      << text;
  const std::size_t hang = text.find("length-hang");
  const std::size_t refuses = text.find("    error    player-refuses");
  ASSERT_NE(hang, std::string::npos);
  ASSERT_NE(refuses, std::string::npos);
  EXPECT_LT(hang, refuses) << "song 0's finding before song 1's";

  const std::optional<testing::JsonValue> json =
      testing::ParseJson(CheckWithThePart(folder / "t.ay", true));
  ASSERT_TRUE(json);
  EXPECT_EQ(json->Find("songs")->array.at(0).Find("length")->type,
            testing::JsonValue::Type::kObject);
  EXPECT_TRUE(json->Find("songs")->array.at(1).Find("length")->is_null());
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace kestrune::check
