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

// Where the program's standard output goes.
enum class StandardOutput {
  kCaptured,    // a pipe, read into ProgramRun::output
  kClosed,      // nowhere: the program starts without an open standard output
  kBrokenPipe,  // a pipe whose reading end is closed before the program starts
#ifndef _WIN32
  kFullDevice,  // /dev/full, where every write fails for want of space
#endif
};

// Runs `program` with `arguments` in the folder `folder`, standard input on the null device,
// standard output as `output` says. When the environment variable
// KESTRUNE_TEST_LAUNCHER is set, its words come first on the command line (an emulator, for
// example).
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::filesystem::path& folder,
                      StandardOutput output = StandardOutput::kCaptured);

#ifdef _WIN32
// Runs `program` with `arguments` as the command-line text after the program's quoted name,
// exactly as written, for cases that the splitting of `RunProgram`'s argument list cannot
// make (two quotes where an argument begins, a quote inside an argument).
ProgramRun RunCommandLine(const std::string& program, const std::string& arguments,
                          const std::filesystem::path& folder);
#endif

// Makes a new, empty folder in the system's folder for temporary files, its name beginning with
// `prefix`. When it cannot, records a test failure and returns an empty path.
std::filesystem::path MakeTemporaryFolder(const std::string& prefix);

}  // namespace kestrune::testing

#endif  // KESTRUNE_TESTS_SUPPORT_RUN_PROGRAM_H_
