#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

#include "support/run_program.h"

namespace kestrune::testing {
namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::string> CommandWords(const std::string& program,
                                      const std::vector<std::string>& arguments,
                                      const RunOptions& options) {
  std::vector<std::string> words;
  const char* launcher = std::getenv("KESTRUNE_TEST_LAUNCHER");
  if (options.launched && launcher != nullptr) {
    std::istringstream split(launcher);
    for (std::string word; split >> word;) words.push_back(word);
  }
  words.push_back(program);
  words.insert(words.end(), arguments.begin(), arguments.end());
  return words;
}

std::vector<char*> Pointers(std::vector<std::string>& words) {
  std::vector<char*> pointers;
  for (std::string& word : words) pointers.push_back(word.data());
  pointers.push_back(nullptr);
  return pointers;
}

// In the child, before the program starts: only async-signal-safe calls, no allocation.
[[noreturn]] void StartChild(int output, const char* folder, const RunOptions& options,
                             char* const* argv, char* const* envp) {
  const int input = ::open("/dev/null", O_RDONLY);
  if (input < 0 || ::dup2(input, 0) < 0 || ::dup2(output, 1) < 0) ::_exit(126);
  // Only standard input, output and error reach the program, so that a limit on descriptors
  // counts its own.
  ::close_range(3, ~0u, 0);
  if (::chdir(folder) != 0) ::_exit(126);
  if (options.umask >= 0) ::umask(static_cast<mode_t>(options.umask));
  if (options.user >= 0) {
    const auto id = static_cast<uid_t>(options.user);
    if (::setgroups(0, nullptr) != 0 || ::setresgid(id, id, id) != 0 ||
        ::setresuid(id, id, id) != 0) {
      ::_exit(126);
    }
  }
  for (const ResourceLimit& limit : options.limits) {
    const struct rlimit value = {static_cast<rlim_t>(limit.value),
                                 static_cast<rlim_t>(limit.value)};
    if (::setrlimit(limit.resource, &value) != 0) ::_exit(126);
  }
  if (envp != nullptr) {
    ::execvpe(argv[0], argv, envp);
  } else {
    ::execvp(argv[0], argv);
  }
  ::_exit(127);
}

// Waits for the child to end, until `deadline`. Short sleeps: the end of the output comes just
// before the end of the process.
bool Reap(pid_t child, Clock::time_point deadline, int* status) {
  auto pause = std::chrono::microseconds(100);
  for (;;) {
    const pid_t done = ::waitpid(child, status, WNOHANG);
    if (done == child) return true;
    if (done < 0 && errno != EINTR) return true;
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::microseconds(5000));
  }
}

}  // namespace

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::filesystem::path& folder, const RunOptions& options) {
  std::vector<std::string> words = CommandWords(program, arguments, options);
  const std::vector<char*> argv = Pointers(words);
  std::vector<std::string> environment = options.environment.value_or(std::vector<std::string>());
  const std::vector<char*> envp = Pointers(environment);
  const std::string directory = folder.string();

  ProgramRun run;
  int pipe_ends[2];
  if (::pipe2(pipe_ends, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "no pipe for " << program << ": " << std::strerror(errno);
    return run;
  }
  const pid_t child = ::fork();
  if (child == 0) {
    StartChild(pipe_ends[1], directory.c_str(), options, argv.data(),
               options.environment ? envp.data() : nullptr);
  }
  ::close(pipe_ends[1]);
  if (child < 0) {
    ADD_FAILURE() << "cannot start " << program << ": " << std::strerror(errno);
    ::close(pipe_ends[0]);
    return run;
  }

  const Clock::time_point deadline = Clock::now() + options.time_limit;
  bool signal_pending = options.signal != 0;
  int status = 0;
  bool ended = false;
  for (bool reading = true; reading;) {
    if (signal_pending && std::filesystem::exists(options.signal_when)) {
      if (options.before_signal) options.before_signal();
      ::kill(child, options.signal);
      signal_pending = false;
      run.signalled = true;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) break;
    // While a signal waits for its moment, look for it every 10 ms.
    const int timeout_ms =
        static_cast<int>(signal_pending ? std::min<std::int64_t>(left.count(), 10) : left.count());
    struct pollfd ready = {pipe_ends[0], POLLIN, 0};
    const int polled = ::poll(&ready, 1, timeout_ms);
    if (polled > 0) {
      char buffer[65536];
      const ssize_t got = ::read(pipe_ends[0], buffer, sizeof buffer);
      if (got > 0) {
        run.output.append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        reading = false;
      }
    } else if (polled == 0 && ::waitpid(child, &status, WNOHANG) == child) {
      // Ended, while something it started still holds the output open.
      ended = true;
      break;
    }
  }
  ::close(pipe_ends[0]);
  if (!ended && !Reap(child, deadline, &status)) {
    ::kill(child, SIGKILL);
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    run.timed_out = true;
    return run;
  }
  if (WIFEXITED(status)) run.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.exit_status = 128 + WTERMSIG(status);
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
