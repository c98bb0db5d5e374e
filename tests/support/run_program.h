// Runs a program as a user would and collects what it prints: the one runner of every end-to-end
// test (the command-line cases, the interop tests and the fault rows).
#ifndef KESTRUNE_TESTS_SUPPORT_RUN_PROGRAM_H_
#define KESTRUNE_TESTS_SUPPORT_RUN_PROGRAM_H_

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kestrune::testing {

struct ProgramRun {
  std::string output;  // standard output, byte for byte
  std::string errors;  // standard error, byte for byte, when the options capture it
  // The exit status; 128 + N when signal N ended the program. -1 when it did not start or did
  // not end by itself (a Windows exception code, a run killed at its time limit). On POSIX
  // systems 126 says that the child could not be set up as the options ask, and 127 that the
  // program could not be started, as in a shell.
  int exit_status = -1;
  bool timed_out = false;  // killed when its time limit was up
  bool signalled = false;  // the options' signal was sent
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

// A standard output that cannot take what the program writes, and its name for a test's trace.
struct LostOutput {
  StandardOutput output;
  const char* name;
};

// Every kind of them: for the tests of a text that must reach standard output.
inline constexpr LostOutput kLostOutputs[] = {
#ifndef _WIN32
    {StandardOutput::kFullDevice, "full device"},
#endif
    {StandardOutput::kClosed, "closed"},
    {StandardOutput::kBrokenPipe, "broken pipe"},
};

#ifndef _WIN32
// Where the program's standard error goes.
enum class StandardError {
  kInherited,  // the test's own
  kCaptured,   // a pipe, read into ProgramRun::errors
  kTerminal,   // a pseudo-terminal, read into ProgramRun::errors; raw, so bytes pass unchanged
};

// A resource limit (RLIMIT_...), soft and hard alike.
struct ResourceLimit {
  int resource = 0;
  std::uint64_t value = 0;
};
#endif

struct RunOptions {
  // Whether the words of the environment variable KESTRUNE_TEST_LAUNCHER come first on the
  // command line (an emulator for a cross build): for the programs this project builds; not for
  // tools of the build machine such as an assembler, nor for runs whose setup must reach the
  // program's own process (a preloaded library, limits).
  bool launched = true;
  StandardOutput output = StandardOutput::kCaptured;
#ifndef _WIN32
  StandardError errors = StandardError::kInherited;
  // The program's whole environment, "NAME=value" each; none: the test's own.
  std::optional<std::vector<std::string>> environment = std::nullopt;
  // Set in the program's process before it starts. The user and group id (the same number,
  // supplementary groups dropped) and the file creation mask: -1 keeps the test's. A program
  // given by its full name that the user cannot reach where it lies runs from a copy that the
  // user can reach.
  int user = -1;
  int umask = -1;
  std::vector<ResourceLimit> limits = {};
  // Sent to the program once the file `signal_when` exists, right after `before_signal` ran
  // (to look at the world while the program is held there); 0: none.
  int signal = 0;
  std::filesystem::path signal_when = {};
  std::function<void()> before_signal = nullptr;
  // A program still running then is killed.
  std::chrono::milliseconds time_limit = std::chrono::seconds(60);
#endif
};

// Runs `program` with `arguments` in the folder `folder` and waits for it to end. Standard input
// reads nothing; standard error is the test's (on Windows: discarded). Records a test failure
// when the program cannot be run at all.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::filesystem::path& folder, const RunOptions& options = {});

#ifdef _WIN32
// Runs `program` with `arguments` as the command-line text after the program's quoted name,
// exactly as written, for cases that the splitting of `RunProgram`'s argument list cannot
// make (two quotes where an argument begins, a quote inside an argument).
ProgramRun RunCommandLine(const std::string& program, const std::string& arguments,
                          const std::filesystem::path& folder, const RunOptions& options = {});
#endif

// Makes a new, empty folder in the system's folder for temporary files, its name beginning with
// `prefix`. When it cannot, records a test failure and returns an empty path.
std::filesystem::path MakeTemporaryFolder(const std::string& prefix);

}  // namespace kestrune::testing

#endif  // KESTRUNE_TESTS_SUPPORT_RUN_PROGRAM_H_
