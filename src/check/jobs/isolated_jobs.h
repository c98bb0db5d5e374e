// Jobs run each in a child process of its own, a few at a time, under a time limit: whatever a
// job does to its process (a crash inside a library, an abort, an endless loop) ends only that
// child, and the caller learns what happened. POSIX only (fork, exec, pipes, poll).
//
// A job given as a function runs in a copy of the parent (fork), whose memory holds whatever the
// parent did before; a fresh job (SubmitFresh) runs the program anew, so that a library that
// reads memory it never set sees the same in every child, whatever the run did before.
#ifndef KESTRUNE_CHECK_JOBS_ISOLATED_JOBS_H_
#define KESTRUNE_CHECK_JOBS_ISOLATED_JOBS_H_

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::check {

struct JobOutcome {
  enum class Kind : unsigned char {
    kFinished,  // the job returned; `result` holds what it returned
    kCrashed,   // the child ended otherwise: by a signal (`signal`) or an exit status of its own
    kTimedOut,  // still running at the time limit, and killed
    kNotRun,    // no child process could be made
  };
  Kind kind = Kind::kNotRun;
  std::string result;
  int signal = 0;      // the signal that ended a crashed child, or 0
  int exitStatus = 0;  // the exit status of a crashed child that exited
  std::string errors;  // the start of what the child wrote to its standard error
};

class IsolatedJobs {
 public:
  // What a job computes in the child; its result travels back through a pipe. It must not
  // return into the caller's code in any other way: the child ends right after it.
  using Job = std::function<std::string()>;
  // Called in the parent, from Submit or a wait, when the job has ended. It must not call Submit.
  using Done = std::function<void(JobOutcome)>;

  // At most `max_running` children at once (at least 1), each killed when it has run for
  // `time_limit`.
  IsolatedJobs(int max_running, std::chrono::milliseconds time_limit);
  IsolatedJobs(const IsolatedJobs&) = delete;
  IsolatedJobs& operator=(const IsolatedJobs&) = delete;
  // Kills and reaps any child still running, without calling its Done.
  ~IsolatedJobs();

  // Starts `job` in a new child, first waiting for a child to end while `max_running` run.
  void Submit(Job job, Done done);
  // The same, with a time limit of its own for this child.
  void Submit(Job job, Done done, std::chrono::milliseconds time_limit);
  // Waits until at least one running child has ended and its Done has been called. Returns false
  // at once when none is running.
  bool WaitForOne();
  // Waits until every child has ended.
  void WaitForAll();

  // A run of `program` (an executable's path; "/proc/self/exe" for the program itself) with
  // `arguments` (its argv from argv[1]) and `input` on its standard input. Its result is what it
  // writes to file descriptor `resultFd`; it ends with exit status 0 when it has given it. Its
  // standard output goes nowhere. The run is made as alike as the system allows: a fixed
  // environment, and no address space randomization where Linux lets a process ask for that.
  struct FreshJob {
    std::string program;
    std::string name;  // its argv[0], as the program names itself in messages; empty: `program`
    std::vector<std::string> arguments;
    std::string input;
    int resultFd = 3;
  };
  void SubmitFresh(FreshJob job, Done done, std::chrono::milliseconds time_limit);

  std::size_t running() const { return children_.size(); }

  // At most this much of a child's standard error is kept.
  static constexpr std::size_t kMaxErrorBytes = 1024;
  // At most this much of a job's result is kept; a longer one counts as a crash.
  static constexpr std::size_t kMaxResultBytes = 1 << 16;

 private:
  struct Child {
    pid_t pid = -1;
    int resultFd = -1;
    int errorFd = -1;
    std::chrono::steady_clock::time_point deadline;
    std::string result;
    std::string errors;
    bool overflowed = false;
    Done done;
  };

  // Makes a child that runs `in_child` with the write end of the result pipe, which must not
  // return; and keeps it as running, to end with `done`.
  void Launch(const std::function<void(int result_fd)>& in_child, Done done,
              std::chrono::milliseconds time_limit);

  // Waits for the pipes of the running children or their deadlines, up to `timeout`, and
  // finishes the children that have ended. Returns how many ended.
  int Poll(std::chrono::milliseconds timeout);

  int maxRunning_;
  std::chrono::milliseconds timeLimit_;
  std::vector<Child> children_;
};

// The number of processors online, at least 1.
int ProcessorCount();

// The path by which a fresh job runs this program again: Linux names the running program
// itself; elsewhere the name it was started by (`argv0`), when that is a path. Empty when there
// is none: the program's jobs then run in copies (Submit).
std::string ThisProgramPath(const char* argv0);

// The child's side of a fresh job: its input, all of standard input (nothing when it cannot be
// read or holds more than `max_bytes`) ...
std::optional<std::string> ReadFreshJobInput(std::size_t max_bytes);
// ... and its result, all of `result` to `fd`; false when it cannot be written.
bool WriteFreshJobResult(int fd, std::string_view result);

}  // namespace kestrune::check

#endif  // KESTRUNE_CHECK_JOBS_ISOLATED_JOBS_H_
