// The committed blocks of the example are what its Z80 sources assemble to.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "interop_support.h"

namespace kestrune::interop {
namespace {

// Reassembles the example sources with external assemblers and compares the result byte for byte
// with the blocks stored beside them. Each parameter row pairs an assembler with a source and its
// expected block, so both assemblers must reproduce the same two blocks. A case works in its own
// scratch directory, and an assembler without a known path skips its cases instead of failing
// them.
struct Assembly {
  const char* assembler;
  const char* source;
  const char* block;
};

void PrintTo(const Assembly& a, std::ostream* out) { *out << a.assembler << " " << a.source; }

class ExampleBlocks : public ::testing::TestWithParam<Assembly> {};

TEST_P(ExampleBlocks, ReassemblingTheSourceGivesTheCommittedBlock) {
  const Assembly& a = GetParam();
  const std::string assembler = AssemblerPath(a.assembler);
  if (assembler.empty()) {
    GTEST_SKIP() << a.assembler << " was not found when the tests were configured; install it "
                 << "(Debian package " << a.assembler << ") to check " << a.block;
  }
  ScratchDir dir;
  WriteBytes(dir / a.source, ReadBytes(ExamplesDir() / a.source));
  // pasmo takes the output as its second positional argument, the other assembler after -o. Either
  // way out.bin lands in the scratch directory, where the comparison reads it.
  const std::vector<std::string> args = std::string(a.assembler) == "pasmo"
                                            ? std::vector<std::string>{a.source, "out.bin"}
                                            : std::vector<std::string>{"-o", "out.bin", a.source};
  // A tool of the build machine: never through the launcher of a cross build.
  const ProgramRun run = RunProgram(assembler, args, dir.path(), {.launched = false});
  ASSERT_EQ(run.exit_status, 0) << run.output;
  EXPECT_EQ(ReadBytes(dir / "out.bin"), ReadBytes(ExamplesDir() / a.block));
}

INSTANTIATE_TEST_SUITE_P(Sources, ExampleBlocks,
                         ::testing::Values(Assembly{"pasmo", "player.asm", "player.bin"},
                                           Assembly{"pasmo", "melody.asm", "melody.bin"},
                                           Assembly{"z80asm", "player.asm", "player.bin"},
                                           Assembly{"z80asm", "melody.asm", "melody.bin"}),
                         [](const ::testing::TestParamInfo<Assembly>& info) {
                           std::string name =
                               std::string(info.param.assembler) + "_" + info.param.source;
                           // gtest allows no dot in a test name, so "pasmo_player.asm" is cut to
                           // "pasmo_player". The assembler prefix keeps the names unique, since
                           // both assemblers share the sources.
                           name.erase(name.find('.'));
                           return name;
                         });

}  // namespace
}  // namespace kestrune::interop
