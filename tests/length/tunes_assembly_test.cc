// The committed blocks of the test tunes are what their sources assemble to.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "length_support.h"
#include "support/run_program.h"

namespace kestrune::length::testing {
namespace {

TEST(TestTunes, ReassemblingEachSourceGivesTheCommittedBlock) {
  if (PasmoPath().empty()) {
    GTEST_SKIP() << "pasmo was not found when the tests were configured; install it (Debian "
                    "package pasmo) to check the test tunes' blocks";
  }
  const std::filesystem::path folder = kestrune::testing::MakeTemporaryFolder("kestrune-tunes-");
  ASSERT_FALSE(folder.empty());
  int sources = 0;
  for (const auto& entry : std::filesystem::directory_iterator(TunesDir())) {
    if (entry.path().extension() != ".asm") continue;
    ++sources;
    const std::string name = entry.path().stem().string();
    SCOPED_TRACE(name);
    // Working on a copy, with bare file names and the temporary folder passed to the run, keeps
    // the assembler's output out of the folder of committed tunes.
    std::filesystem::copy_file(entry.path(), folder / entry.path().filename());
    const kestrune::testing::ProgramRun run = kestrune::testing::RunProgram(
        PasmoPath(), {entry.path().filename().string(), name + ".out"}, folder);
    ASSERT_EQ(run.exit_status, 0) << run.output;
    // A source foo.asm gives foo.out in the temporary folder, which must equal the committed
    // foo.bin byte for byte.
    EXPECT_EQ(ReadFileBytes(folder / (name + ".out")), ReadFileBytes(TunesDir() / (name + ".bin")));
  }
  // With no .asm file in the folder the loop would compare nothing and still pass, so at least one
  // source must have been met.
  EXPECT_GT(sources, 0);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace kestrune::length::testing
