// kestrune_bench_time: runs commands side by side and reports their wall time and peak memory.
//
//   kestrune_bench_time ROUNDS [>FILE] COMMAND ARGS... [::: [>FILE] COMMAND ARGS...]...
//
// Each round runs every command once, one after the other, so that the commands share whatever
// the machine is doing at the time. A command's standard output goes to /dev/null, or to FILE
// (created anew each run) when its first word is ">FILE". One line per command on standard
// output: the median wall time in seconds, the fastest, the slowest, and the largest peak
// resident set of its runs in KiB. A command that fails ends the measurement with status 1.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Command {
  std::string output = "/dev/null";
  std::vector<char*> argv;  // ends with nullptr
  std::vector<double> seconds;
  long peak_kib = 0;
};

double Now() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

bool RunOnce(Command& command) {
  const double start = Now();
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    const int out = open(command.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0 || dup2(out, STDOUT_FILENO) < 0) _exit(126);
    execvp(command.argv[0], command.argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) return false;
  command.seconds.push_back(Now() - start);
  command.peak_kib = std::max(command.peak_kib, usage.ru_maxrss);
  if (!WIFEXITED(status) || WEXITSTATUS(status) >= 126) {
    std::fprintf(stderr, "kestrune_bench_time: %s did not run\n", command.argv[0]);
    return false;
  }
  return true;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: kestrune_bench_time ROUNDS [>FILE] COMMAND ARGS... [::: ...]\n");
    return 2;
  }
  const int rounds = std::atoi(argv[1]);
  std::vector<Command> commands(1);
  for (int i = 2; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == ":::") {
      commands.emplace_back();
    } else if (commands.back().argv.empty() && word.size() > 1 && word[0] == '>') {
      commands.back().output = word.substr(1);
    } else {
      commands.back().argv.push_back(argv[i]);
    }
  }
  for (Command& command : commands) {
    if (command.argv.empty() || rounds < 1) return 2;
    command.argv.push_back(nullptr);
  }
  for (int round = 0; round < rounds; ++round) {
    for (Command& command : commands) {
      if (!RunOnce(command)) return 1;
    }
  }
  for (const Command& command : commands) {
    const auto [fastest, slowest] =
        std::minmax_element(command.seconds.begin(), command.seconds.end());
    std::printf("%.6f %.6f %.6f %ld\n", Median(command.seconds), *fastest, *slowest,
                command.peak_kib);
  }
  return 0;
}
