// The play gate against libgme itself: kestrune-check hands a song to libgme only when the
// inspection finds it loadable (Inspection::Loadable), because libgme crashes or asserts while
// loading some files. Whatever the bytes, every song the gate admits is opened and started by
// libgme, then played for a moment, in a child process of its own as the check plays it; the
// child must get through the opening and the start, within a time limit. Once the song has
// started, libgme runs the song's own code, and a crash or a hang there is what the check
// reports as player-crash or player-hang: the gate cannot know it, and the target allows it.
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define KESTRUNE_FUZZ_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTRUNE_FUZZ_SANITIZED 1
#endif
#endif
#if defined(KESTRUNE_FUZZ_SANITIZED)
#include <sanitizer/common_interface_defs.h>
#endif

#include "check/inspect/inspection.h"
#include "check/play/gme_player.h"
#include "fuzz_target.h"

namespace {

// How long a started song plays: some frames of its init and interrupt code. The first and the
// last song the gate admits are played, a child each costing a fork.
constexpr double kPlayedSeconds = 0.05;
// A child that has not ended by then hangs: opening a file and playing 50 ms of it take some
// milliseconds. Two such waits stay within the fuzz leg's limit of 10 s an input.
constexpr int kTimeLimitMs = 4000;

// In the child: a crash of libgme ends it by its signal, with no handler of the fuzzer or the
// sanitizer, which would keep the input as a crash of the target itself.
void DieQuietly() {
#if defined(KESTRUNE_FUZZ_SANITIZED)
  __sanitizer_set_death_callback(nullptr);
#endif
  for (const int signal_number : {SIGSEGV, SIGBUS, SIGABRT, SIGILL, SIGFPE}) {
    std::signal(signal_number, SIG_DFL);
  }
}

// Opens `bytes` with libgme, starts song `song` and plays kPlayedSeconds of it in a child, which
// tells through a pipe that the song has started. False, with what happened on stderr, when the
// child ended or hung before that.
bool StartsInChild(std::string_view bytes, int song) {
  int pipe_ends[2];
  FUZZ_CHECK(pipe(pipe_ends) == 0);
  std::fflush(nullptr);
  const pid_t child = fork();
  FUZZ_CHECK(child >= 0);
  if (child == 0) {
    close(pipe_ends[0]);
    DieQuietly();
    std::string error;
    std::optional<kestrune::check::GmePlayer> player = kestrune::check::GmePlayer::Open(
        std::vector<std::uint8_t>(bytes.begin(), bytes.end()), &error);
    // A file or song libgme refuses is refused: the check reports it so.
    if (player && player->Start(song).started()) {
      const char started = 's';
      if (write(pipe_ends[1], &started, 1) != 1) _exit(2);
      player->Render(kPlayedSeconds, &error);
    }
    _exit(0);
  }
  close(pipe_ends[1]);
  int status = 0;
  bool hung = false;
  for (int waited = 0;; ++waited) {
    const pid_t ended = waitpid(child, &status, WNOHANG);
    if (ended == child) break;
    FUZZ_CHECK(ended == 0 || errno == EINTR);
    if (waited >= kTimeLimitMs) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      hung = true;
      break;
    }
    const timespec millisecond{0, 1000000};
    nanosleep(&millisecond, nullptr);
  }
  char started = 0;
  const bool got_started = read(pipe_ends[0], &started, 1) == 1 && started == 's';
  close(pipe_ends[0]);
  if (got_started) return true;
  if (hung) {
    std::fprintf(stderr, "song %d: libgme still loading after %d ms\n", song, kTimeLimitMs);
  } else if (WIFSIGNALED(status)) {
    std::fprintf(stderr, "song %d: libgme ended by signal %d before the start\n", song,
                 WTERMSIG(status));
  } else if (WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "song %d: libgme ended with status %d before the start\n", song,
                 WEXITSTATUS(status));
  } else {
    return true;  // refused: libgme said so itself
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const kestrune::check::Inspection inspection = kestrune::check::Inspect(bytes);
  std::vector<int> admitted;
  for (int song = 0; song < static_cast<int>(inspection.songs.size()); ++song) {
    if (inspection.Loadable(song)) admitted.push_back(song);
  }
  if (admitted.empty()) return 0;
  FUZZ_CHECK(StartsInChild(bytes, admitted.front()));
  if (admitted.size() > 1) FUZZ_CHECK(StartsInChild(bytes, admitted.back()));
  return 0;
}
