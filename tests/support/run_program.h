// Runs a program as a user would and collects what it prints.
#ifndef KESTRUNE_TESTS_SUPPORT_RUN_PROGRAM_H_
#define KESTRUNE_TESTS_SUPPORT_RUN_PROGRAM_H_

#include <filesystem>
#include <string>
#include <vector>

namespace kestrune::testing {

struct ProgramRun {
  std::string output;    // standard output, byte for byte
  int exit_status = -1;  // -1 when the program did not exit normally
};

// Runs `program` with `arguments` in the folder `folder`, standard input closed. When the
// environment variable KESTRUNE_TEST_LAUNCHER is set, its words come first on the command line
// (an emulator, for example).
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::filesystem::path& folder);

}  // namespace kestrune::testing

#endif  // KESTRUNE_TESTS_SUPPORT_RUN_PROGRAM_H_
