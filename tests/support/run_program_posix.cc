#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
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

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Whether `user` (its group of the same number, no other groups) may search every folder on the
// way to the file `path` and read and execute the file: by the permission bits, ACLs aside.
bool MayRun(const fs::path& path, uid_t user) {
  const auto allows = [user](const fs::path& name, mode_t wanted) {
    struct stat info;
    if (::stat(name.c_str(), &info) != 0) return false;
    const mode_t bits = info.st_uid == user   ? info.st_mode >> 6
                        : info.st_gid == user ? info.st_mode >> 3
                                              : info.st_mode;
    return (bits & wanted) == wanted;
  };
  for (fs::path folder = path.parent_path();; folder = folder.parent_path()) {
    if (!allows(folder, S_IXOTH)) return false;
    if (folder == folder.root_path()) break;
  }
  return allows(path, S_IROTH | S_IXOTH);
}

// The program as another user can start it. A build in a folder that only its owner may enter
// (as root's home is) is out of that user's reach, so the program runs from a copy in a fresh
// folder that every user may enter, removed after the run. The programs of this project need
// nothing beside themselves from the build (their own libraries are linked in statically); their
// inputs are in the run's folder, which the child enters before it changes user.
class ReachableProgram {
 public:
  ReachableProgram(const std::string& program, int user) : path_(program) {
    if (user < 0 || !fs::path(program).is_absolute()) return;
    const auto id = static_cast<uid_t>(user);
    if (MayRun(program, id)) return;
    copy_folder_ = MakeTemporaryFolder("kestrune-program-");
    if (copy_folder_.empty()) return;
    const fs::path copy = copy_folder_ / fs::path(program).filename();
    std::error_code error;
    fs::copy_file(program, copy, error);
    if (!error) fs::permissions(copy_folder_, static_cast<fs::perms>(0755), error);
    if (!error) fs::permissions(copy, static_cast<fs::perms>(0755), error);
    if (error) {
      ADD_FAILURE() << "cannot copy " << program << " to " << copy << ": " << error.message();
    } else if (!MayRun(copy, id)) {
      ADD_FAILURE() << "user " << user << " can reach neither " << program << " nor its copy "
                    << copy << "; name a folder every user may enter in TMPDIR";
    }
    path_ = copy.string();
  }
  ~ReachableProgram() {
    std::error_code ignored;
    if (!copy_folder_.empty()) fs::remove_all(copy_folder_, ignored);
  }
  ReachableProgram(const ReachableProgram&) = delete;
  ReachableProgram& operator=(const ReachableProgram&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  fs::path copy_folder_;
};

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
// `output` is the writing end of the pipe, or -1 when standard output goes elsewhere; `errors`
// the writing end of standard error's pipe or terminal, or -1 when it stays the test's.
[[noreturn]] void StartChild(int output, int errors, const char* folder, const RunOptions& options,
                             char* const* argv, char* const* envp) {
  if (errors >= 0 && ::dup2(errors, 2) < 0) ::_exit(126);
  const int input = ::open("/dev/null", O_RDONLY);
  if (input < 0 || ::dup2(input, 0) < 0) ::_exit(126);
  if (options.output == StandardOutput::kFullDevice) {
    const int full = ::open("/dev/full", O_WRONLY);
    if (full < 0 || ::dup2(full, 1) < 0) ::_exit(126);
  } else if (options.output == StandardOutput::kClosed) {
    ::close(1);
  } else if (::dup2(output, 1) < 0) {
    ::_exit(126);
  }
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

}  // namespace

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::filesystem::path& folder, const RunOptions& options) {
  const ReachableProgram reachable(program, options.user);
  std::vector<std::string> words = CommandWords(reachable.path(), arguments, options);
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
  // Standard error's reading and writing ends, when it is captured.
  int error_ends[2] = {-1, -1};
  if (options.errors == StandardError::kCaptured && ::pipe2(error_ends, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "no pipe for " << program << ": " << std::strerror(errno);
    return run;
  }
  if (options.errors == StandardError::kTerminal) {
    struct termios raw;
    ::cfmakeraw(&raw);
    if (::openpty(&error_ends[0], &error_ends[1], nullptr, &raw, nullptr) != 0) {
      ADD_FAILURE() << "no terminal for " << program << ": " << std::strerror(errno);
      return run;
    }
    ::fcntl(error_ends[0], F_SETFD, FD_CLOEXEC);
  }
  int reader = pipe_ends[0];
  // Closed before the program starts, so that its first write meets no reader; and no pipe to
  // read when standard output goes elsewhere.
  if (options.output != StandardOutput::kCaptured) {
    ::close(reader);
    reader = -1;
  }
  const pid_t child = ::fork();
  if (child == 0) {
    StartChild(pipe_ends[1], error_ends[1], directory.c_str(), options, argv.data(),
               options.environment ? envp.data() : nullptr);
  }
  ::close(pipe_ends[1]);
  if (error_ends[1] >= 0) ::close(error_ends[1]);
  int error_reader = error_ends[0];
  if (child < 0) {
    ADD_FAILURE() << "cannot start " << program << ": " << std::strerror(errno);
    if (reader >= 0) ::close(reader);
    if (error_reader >= 0) ::close(error_reader);
    return run;
  }

  const Clock::time_point deadline = Clock::now() + options.time_limit;
  bool signal_pending = options.signal != 0;
  int status = 0;
  // Between looks at a program whose output has ended: short, as the process ends just after.
  auto pause = std::chrono::microseconds(100);
  for (;;) {
    if (signal_pending && std::filesystem::exists(options.signal_when)) {
      if (options.before_signal) options.before_signal();
      ::kill(child, options.signal);
      signal_pending = false;
      run.signalled = true;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
      ::kill(child, SIGKILL);
      while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
      if (reader >= 0) ::close(reader);
      if (error_reader >= 0) ::close(error_reader);
      run.timed_out = true;
      return run;
    }
    // While a signal waits for its moment, look for it every 10 ms.
    const std::int64_t wait_ms =
        signal_pending ? std::min<std::int64_t>(left.count(), 10) : left.count();
    if (reader >= 0 || error_reader >= 0) {
      // A terminal whose last writer has gone reads as an error (EIO): its end, like a pipe's.
      struct pollfd ready[2] = {{reader, POLLIN, 0}, {error_reader, POLLIN, 0}};
      const int polled = ::poll(ready, 2, static_cast<int>(wait_ms));
      if (polled != 0) {
        const std::pair<int*, std::string*> streams[2] = {{&reader, &run.output},
                                                          {&error_reader, &run.errors}};
        for (int i = 0; i < 2; ++i) {
          if (*streams[i].first < 0 || (polled > 0 && ready[i].revents == 0)) continue;
          char buffer[65536];
          const ssize_t got = polled > 0 ? ::read(*streams[i].first, buffer, sizeof buffer) : -1;
          if (got > 0) {
            streams[i].second->append(buffer, static_cast<std::size_t>(got));
          } else if (got == 0 || errno != EINTR) {
            ::close(*streams[i].first);
            *streams[i].first = -1;
          }
        }
        continue;
      }
      // Nothing to read for a while: the program may have ended while something it started
      // still holds its output open.
    }
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child || (done < 0 && errno != EINTR)) break;
    if (reader < 0 && error_reader < 0) {
      std::this_thread::sleep_for(
          std::min<std::chrono::microseconds>(pause, std::chrono::milliseconds(wait_ms)));
      pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(5));
    }
  }
  // What is still buffered once the program has ended.
  for (const auto& [fd, text] : {std::pair<int, std::string*>{reader, &run.output},
                                 std::pair<int, std::string*>{error_reader, &run.errors}}) {
    if (fd < 0) continue;
    ::fcntl(fd, F_SETFL, O_NONBLOCK);
    char buffer[65536];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) {
      text->append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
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
