#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "support/run_program.h"

extern char** environ;

namespace kestrune::testing {
namespace {

// Sets the child's standard output as `output` says; `pipe_ends` is a fresh pipe, whose reading
// end the caller has already closed for a broken pipe.
void SetStandardOutput(posix_spawn_file_actions_t& actions, StandardOutput output,
                       const int pipe_ends[2]) {
  switch (output) {
    case StandardOutput::kCaptured:
      posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 1);
      posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
      break;
    case StandardOutput::kBrokenPipe:
      posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 1);
      break;
    case StandardOutput::kClosed:
      posix_spawn_file_actions_addclose(&actions, 1);
      posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
      break;
    case StandardOutput::kFullDevice:
      posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
      posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
      break;
  }
  posix_spawn_file_actions_addclose(&actions, pipe_ends[1]);
}

}  // namespace

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::filesystem::path& folder, StandardOutput output) {
  std::vector<std::string> words;
  if (const char* launcher = std::getenv("KESTRUNE_TEST_LAUNCHER")) {
    std::istringstream split(launcher);
    for (std::string word; split >> word;) words.push_back(word);
  }
  words.push_back(program);
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  ProgramRun run;
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return run;
  // Closed before the program starts, so that its first write meets no reader.
  if (output == StandardOutput::kBrokenPipe) ::close(pipe_ends[0]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  SetStandardOutput(actions, output, pipe_ends);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t child = 0;
  const int spawned = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_ends[1]);
  if (output != StandardOutput::kBrokenPipe) {
    // When standard output goes elsewhere the pipe has no writer left, and the read ends at once.
    char buffer[65536];
    while (spawned == 0) {
      const ssize_t got = ::read(pipe_ends[0], buffer, sizeof buffer);
      if (got > 0) {
        run.output.append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        break;
      }
    }
    ::close(pipe_ends[0]);
  }
  if (spawned != 0) return run;
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) run.exit_status = WEXITSTATUS(status);
  return run;
}

std::filesystem::path MakeTemporaryFolder(const std::string& prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "cannot make a folder like " << pattern;
    return {};
  }
  return pattern;
}

}  // namespace kestrune::testing
