// The folder of the tests that names keep a trailing full stop: the folder "v1.", the block file
// "block." and, beside them, "block" with other bytes and "tune" holding another script, which a
// run that lost the full stop would take instead.
#ifndef KESTRUNE_TESTS_SUPPORT_FULL_STOP_NAMES_H_
#define KESTRUNE_TESTS_SUPPORT_FULL_STOP_NAMES_H_

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/file_bytes.h"
#include "support/run_program.h"

namespace kestrune::testing {

inline const std::string kFullStopBlock(4, '\x2E');  // the bytes of "block."

// REQUIRES: `folder` is absolute
inline void WriteFullStopNames(const std::filesystem::path& folder) {
  std::filesystem::create_directory(Exact(folder / "v1."));
  ASSERT_NO_FATAL_FAILURE(WriteFile(Exact(folder / "block."), kFullStopBlock));
  ASSERT_NO_FATAL_FAILURE(WriteFile(folder / "block", std::string(4, '\x0B')));
  ASSERT_NO_FATAL_FAILURE(WriteFile(folder / "tune", "bogus\r\n"));
}

// The run succeeded silently and wrote `output` from "block."; removes the output.
inline void ExpectBuiltFromFullStopBlock(const ProgramRun& run,
                                         const std::filesystem::path& output) {
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.exit_status, 0);
  const std::string image = ReadFile(Exact(output));
  ASSERT_GE(image.size(), kFullStopBlock.size());
  EXPECT_EQ(image.substr(image.size() - kFullStopBlock.size()), kFullStopBlock);
  std::filesystem::remove(Exact(output));
}

}  // namespace kestrune::testing

#endif  // KESTRUNE_TESTS_SUPPORT_FULL_STOP_NAMES_H_
