// What the POSIX output files share: interrupts held off while a temporary file comes and goes,
// the permission bits of a new file and the name of a temporary file.
#ifndef KESTRUNE_IO_TEMPORARY_FILES_POSIX_H_
#define KESTRUNE_IO_TEMPORARY_FILES_POSIX_H_

#include <signal.h>
#include <sys/stat.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace kestrune {

// Blocks the signals that abandon a run while a temporary file comes and goes, so that no
// signal falls between its creation and its registration.
class InterruptBlocker {
 public:
  InterruptBlocker() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    sigprocmask(SIG_BLOCK, &set, &old_);
  }
  ~InterruptBlocker() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
  InterruptBlocker(const InterruptBlocker&) = delete;
  InterruptBlocker& operator=(const InterruptBlocker&) = delete;

 private:
  sigset_t old_;
};

// The bits a plain create gives a new file: 0666 under the umask.
inline mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// The mkostemp() pattern of a temporary file beside a file named `name`: ".<name>.XXXXXX", the
// name cut so that the whole stays within the 255 bytes a name may have however long `name` is.
inline std::string TemporaryNamePattern(std::string_view name) {
  constexpr std::size_t kMaxNameBytes = 255;
  constexpr std::string_view kSuffix = ".XXXXXX";
  std::string pattern = ".";
  pattern.append(name.substr(0, kMaxNameBytes - 1 - kSuffix.size())).append(kSuffix);
  return pattern;
}

}  // namespace kestrune

#endif  // KESTRUNE_IO_TEMPORARY_FILES_POSIX_H_
