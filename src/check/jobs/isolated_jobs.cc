#include "check/jobs/isolated_jobs.h"

#include <fcntl.h>
#ifdef __linux__
#include <sys/mman.h>
#include <sys/personality.h>
#endif
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>

namespace kestrune::check {
namespace {

using Clock = std::chrono::steady_clock;

// How often a child whose pipes have closed is looked at until it has exited.
constexpr std::chrono::milliseconds kExitPoll{2};

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Writes all of `bytes`; gives up quietly when the reader has gone.
void WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return;
    done += static_cast<std::size_t>(wrote);
  }
}

// Reads what the pipe holds into `into`, keeping at most `limit` bytes (and setting *overflowed
// past that); closes the pipe at its end.
void Drain(int& fd, std::string& into, std::size_t limit, bool* overflowed) {
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got > 0) {
      const std::size_t room = limit > into.size() ? limit - into.size() : 0;
      const auto count = static_cast<std::size_t>(got);
      into.append(buffer, std::min(room, count));
      if (count > room && overflowed != nullptr) *overflowed = true;
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    CloseFd(fd);  // the end, or an error that ends the pipe all the same
    return;
  }
}

// A descriptor that reads `bytes` from their start, or -1: a file in memory where Linux has one,
// otherwise an unnamed temporary file.
int InputFile(const std::string& bytes) {
#ifdef __linux__
  int fd = static_cast<int>(::memfd_create("kestrune-job", MFD_CLOEXEC));
#else
  std::FILE* file = std::tmpfile();
  int fd = file != nullptr ? ::dup(::fileno(file)) : -1;
  if (file != nullptr) std::fclose(file);
#endif
  if (fd < 0) return -1;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) break;
    done += static_cast<std::size_t>(wrote);
  }
  if (done != bytes.size() || ::lseek(fd, 0, SEEK_SET) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Closes every descriptor from `first` on.
void CloseFrom(int first) {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  if (::close_range(static_cast<unsigned>(first), ~0U, 0) == 0) return;
#endif
  const long open_max = ::sysconf(_SC_OPEN_MAX);
  const int last = open_max > 0 && open_max < 65536 ? static_cast<int>(open_max) : 65536;
  for (int fd = first; fd < last; ++fd) ::close(fd);
}

}  // namespace

IsolatedJobs::IsolatedJobs(int max_running, std::chrono::milliseconds time_limit)
    : maxRunning_(std::max(1, max_running)), timeLimit_(time_limit) {}

IsolatedJobs::~IsolatedJobs() {
  for (Child& child : children_) {
    ::kill(child.pid, SIGKILL);
    int status = 0;
    while (::waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
    }
    CloseFd(child.resultFd);
    CloseFd(child.errorFd);
  }
}

void IsolatedJobs::Submit(Job job, Done done) {
  Submit(std::move(job), std::move(done), timeLimit_);
}

void IsolatedJobs::Submit(Job job, Done done, std::chrono::milliseconds time_limit) {
  Launch(
      [&job](int result_fd) {
        std::string result;
        try {
          result = job();
        } catch (...) {
          ::_exit(3);
        }
        WriteAll(result_fd, result);
        ::_exit(0);  // no destructors, no buffers flushed, no handlers run: they are the parent's
      },
      std::move(done), time_limit);
}

void IsolatedJobs::SubmitFresh(FreshJob job, Done done, std::chrono::milliseconds time_limit) {
  const int input = InputFile(job.input);
  if (input < 0) {
    done(JobOutcome{});
    return;
  }
  // Everything exec needs is made before the fork: the child only moves descriptors and execs.
  std::vector<char*> argv;
  argv.push_back(job.name.empty() ? job.program.data() : job.name.data());
  for (std::string& argument : job.arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  // The locale and nothing else of the caller's environment: no MALLOC_ settings, no LD_ ones.
  // But one: the C library hands out memory filled with zeros (255 is the complement of the
  // byte it fills with), so that what a library reads of memory it never set (libgme's
  // selected AY register) is the same whatever the program allocated before, in every build.
  // AddressSanitizer's allocator ignores that setting and fills with a byte of its own; in a
  // build with it, it is told to fill with zeros too.
  static char kLocale[] = "LC_ALL=C";
  static char kZeroedMemory[] = "MALLOC_PERTURB_=255";
  static char kZeroedMemoryUnderAsan[] =
      "ASAN_OPTIONS=malloc_fill_byte=0:max_malloc_fill_size=2147483647";
  char* environment[] = {kLocale, kZeroedMemory, kZeroedMemoryUnderAsan, nullptr};
  const int result_target = job.resultFd;
  Launch(
      [&](int result_fd) {
        // The result pipe first to a number above those being set, then each to its place.
        const int result = ::fcntl(result_fd, F_DUPFD, result_target + 1);
        const int nowhere = ::open("/dev/null", O_WRONLY);
        if (result < 0 || nowhere < 0 || ::dup2(input, STDIN_FILENO) < 0 ||
            ::dup2(nowhere, STDOUT_FILENO) < 0 || ::dup2(result, result_target) < 0) {
          ::_exit(126);
        }
        // Nothing else of the parent's: no descriptor past the result's.
        CloseFrom(result_target + 1);
#ifdef __linux__
        // The same addresses in every child: stale pointers that a library reads are the same.
        const int persona = ::personality(0xffffffff);
        if (persona != -1) ::personality(static_cast<unsigned long>(persona) | ADDR_NO_RANDOMIZE);
#endif
        ::execve(job.program.c_str(), argv.data(), environment);
        ::_exit(127);
      },
      std::move(done), time_limit);
  ::close(input);
}

void IsolatedJobs::Launch(const std::function<void(int result_fd)>& in_child, Done done,
                          std::chrono::milliseconds time_limit) {
  while (children_.size() >= static_cast<std::size_t>(maxRunning_)) WaitForOne();
  int result_pipe[2];
  int error_pipe[2];
  if (::pipe(result_pipe) != 0) {
    done(JobOutcome{});
    return;
  }
  if (::pipe(error_pipe) != 0) {
    ::close(result_pipe[0]);
    ::close(result_pipe[1]);
    done(JobOutcome{});
    return;
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The child: nothing of the parent's but the job and the two pipes; its standard output
    // goes nowhere, so that nothing it prints mixes with the run's reports.
    ::close(result_pipe[0]);
    ::close(error_pipe[0]);
    for (Child& other : children_) {
      ::close(other.resultFd);
      ::close(other.errorFd);
    }
    ::dup2(error_pipe[1], STDERR_FILENO);
    if (error_pipe[1] != STDERR_FILENO) ::close(error_pipe[1]);
    const int nowhere = ::open("/dev/null", O_WRONLY);
    if (nowhere >= 0 && nowhere != STDOUT_FILENO) {
      ::dup2(nowhere, STDOUT_FILENO);
      ::close(nowhere);
    }
    in_child(result_pipe[1]);
    ::_exit(126);
  }
  ::close(result_pipe[1]);
  ::close(error_pipe[1]);
  if (pid < 0) {
    ::close(result_pipe[0]);
    ::close(error_pipe[0]);
    done(JobOutcome{});
    return;
  }
  Child child;
  child.pid = pid;
  child.resultFd = result_pipe[0];
  child.errorFd = error_pipe[0];
  for (const int fd : {child.resultFd, child.errorFd}) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  child.deadline = Clock::now() + time_limit;
  child.done = std::move(done);
  children_.push_back(std::move(child));
}

bool IsolatedJobs::WaitForOne() {
  if (children_.empty()) return false;
  while (Poll(std::chrono::milliseconds(1000)) == 0) {
  }
  return true;
}

void IsolatedJobs::WaitForAll() {
  while (WaitForOne()) {
  }
}

int IsolatedJobs::Poll(std::chrono::milliseconds timeout) {
  std::vector<pollfd> fds;
  fds.reserve(children_.size() * 2);
  const Clock::time_point now = Clock::now();
  Clock::duration wait = timeout;
  for (const Child& child : children_) {
    for (const int fd : {child.resultFd, child.errorFd}) {
      if (fd >= 0) fds.push_back({fd, POLLIN, 0});
    }
    wait = std::min(wait, std::max(Clock::duration::zero(), child.deadline - now));
    if (child.resultFd < 0 && child.errorFd < 0) wait = std::min<Clock::duration>(wait, kExitPoll);
  }
  const auto wait_ms = std::chrono::ceil<std::chrono::milliseconds>(wait).count();
  if (::poll(fds.data(), fds.size(), static_cast<int>(wait_ms)) < 0 && errno != EINTR) {
    // Nothing to wait on in poll's eyes; the loop below still reaps and enforces deadlines.
  }
  for (Child& child : children_) {
    if (child.resultFd >= 0)
      Drain(child.resultFd, child.result, kMaxResultBytes, &child.overflowed);
    if (child.errorFd >= 0) Drain(child.errorFd, child.errors, kMaxErrorBytes, nullptr);
  }
  int ended = 0;
  const Clock::time_point later = Clock::now();
  for (std::size_t i = children_.size(); i-- > 0;) {
    Child& child = children_[i];
    if (child.resultFd < 0 && child.errorFd < 0) {
      int status = 0;
      const pid_t reaped = ::waitpid(child.pid, &status, WNOHANG);
      if (reaped == child.pid) {
        Child ended_child = std::move(child);
        children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(i));
        JobOutcome outcome;
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && !ended_child.overflowed) {
          outcome.kind = JobOutcome::Kind::kFinished;
          outcome.result = std::move(ended_child.result);
        } else {
          outcome.kind = JobOutcome::Kind::kCrashed;
          if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
          if (WIFEXITED(status)) outcome.exitStatus = WEXITSTATUS(status);
        }
        outcome.errors = std::move(ended_child.errors);
        ended_child.done(std::move(outcome));
        ++ended;
        continue;
      }
    }
    if (later >= child.deadline) {
      ::kill(child.pid, SIGKILL);
      int status = 0;
      while (::waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
      }
      CloseFd(child.resultFd);
      CloseFd(child.errorFd);
      Child ended_child = std::move(child);
      children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(i));
      JobOutcome outcome;
      outcome.kind = JobOutcome::Kind::kTimedOut;
      outcome.errors = std::move(ended_child.errors);
      ended_child.done(std::move(outcome));
      ++ended;
    }
  }
  return ended;
}

int ProcessorCount() {
  const long count = ::sysconf(_SC_NPROCESSORS_ONLN);
  return count > 0 ? static_cast<int>(count) : 1;
}

std::string ThisProgramPath(const char* argv0) {
#ifdef __linux__
  if (::access("/proc/self/exe", X_OK) == 0) return "/proc/self/exe";
#endif
  const std::string name = argv0 != nullptr ? argv0 : "";
  return name.find('/') != std::string::npos ? name : std::string();
}

std::optional<std::string> ReadFreshJobInput(std::size_t max_bytes) {
  std::string input;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) return input;
    input.append(buffer, static_cast<std::size_t>(got));
    if (input.size() > max_bytes) return std::nullopt;
  }
}

bool WriteFreshJobResult(int fd, std::string_view result) {
  std::size_t done = 0;
  while (done < result.size()) {
    const ssize_t wrote = ::write(fd, result.data() + done, result.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

}  // namespace kestrune::check
