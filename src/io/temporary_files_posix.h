// What the POSIX output files share: interrupts held off while a temporary file comes and goes,
// and the permission bits of a new file.
#ifndef KESTRUNE_IO_TEMPORARY_FILES_POSIX_H_
#define KESTRUNE_IO_TEMPORARY_FILES_POSIX_H_

#include <signal.h>
#include <sys/stat.h>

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

}  // namespace kestrune

#endif  // KESTRUNE_IO_TEMPORARY_FILES_POSIX_H_
