// The play check of a file gives the same result whatever else the run holds and however many
// checks run at once: libgme 0.6.3 reads memory it never set (the AY register number is not reset
// when a song starts), so each song is played by a fresh run of the program, not by a copy of a
// parent that has inspected other files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/ay_craft.h"
#include "support/run_program.h"

namespace kestrune::interop {
namespace {

namespace fs = std::filesystem;

// A song whose code writes the AY's data port (#BFFD) before it ever selects a register at
// #FFFD: what libgme does with it depends on the register number it left unset.
std::string DataPortFirstFile() {
  testing::CraftedFile file;
  file.author = "x";
  testing::CraftedSong song;
  song.name = "x";
  song.data.songLength = 100;
  song.points = SongPoints{0x7FF0, 0x8000, 0x8000};
  // LD BC,#BFFD; LD A,15; OUT (C),A; RET
  song.blocks.push_back({0x8000, std::string("\x01\xFD\xBF\x3E\x0F\xED\x79\xC9", 8)});
  file.songs.push_back(song);
  return testing::LayOutFile(file, testing::CraftedLayout::kRecordsTextsData);
}

// The lines of `output` from the one that starts the report of `name` to the next file's.
std::string ReportOf(const std::string& output, const std::string& name) {
  const std::size_t start = output.find(name + ": ");
  if (start == std::string::npos) return "";
  const std::size_t end = output.find("\n\n", start);
  return output.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

TEST(CheckPlayRepeatableTest, TheSameResultWhateverTheRunHolds) {
  const fs::path folder =
      fs::temp_directory_path() /
      ("kestrune-repeatable-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  fs::create_directories(folder);
  std::ofstream(folder / "z.ay", std::ios::binary) << DataPortFirstFile();
  const auto check = [&](std::vector<std::string> arguments) {
    const testing::ProgramRun run = testing::RunProgram(KESTRUNE_CHECK_BINARY, arguments, folder);
    return ReportOf(run.output, "z.ay");
  };
  const std::string alone = check({"z.ay"});
  // It starts, silent, in a plain build; under AddressSanitizer, whose allocator fills new memory,
  // libgme's assertion fails every time.
  ASSERT_NE(alone.find("\n    play          "), std::string::npos) << alone;
  for (int run = 0; run < 3; ++run) EXPECT_EQ(check({"z.ay"}), alone);
  // Other files before it in one folder: the parent has read and inspected them. With the real
  // files of the collections at hand (linked to, not copied) the crafted song's play check
  // crashed libgme after them (its assertion in Ay_Apu::write_data_) while the songs were played
  // by copies of the parent.
  fs::create_directories(folder / "many");
  for (const std::string name : {"a.ay", "b.ay", "zz.ay"})
    fs::copy_file(folder / "z.ay", folder / "many" / name);
  const fs::path samples = KESTRUNE_SAMPLES_DIR;
  if (fs::is_directory(samples)) {
    for (const fs::directory_entry& entry : fs::directory_iterator(samples)) {
      if (entry.path().extension() == ".ay") {
        fs::create_symlink(entry.path(), folder / "many" / entry.path().filename());
      }
    }
  }
  for (const std::string jobs : {"1", "4", "15"}) {
    SCOPED_TRACE("-j " + jobs);
    const testing::ProgramRun run =
        testing::RunProgram(KESTRUNE_CHECK_BINARY, {"-j", jobs, "many"}, folder);
    EXPECT_EQ(ReportOf(run.output, "many/zz.ay"), "many/zz.ay" + alone.substr(4));
    EXPECT_EQ(ReportOf(run.output, "many/a.ay"), "many/a.ay" + alone.substr(4));
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace kestrune::interop
