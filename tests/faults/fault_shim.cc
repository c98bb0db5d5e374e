// A preloaded library that makes one chosen file operation of the program go wrong, so that the
// fault rows can show what the program does when the file system fails it. It forwards every call
// to the next definition (the C library, or a sanitizer's interceptor) and acts on exactly one:
//
//   KESTRUNE_FAULT_CALL    open, read, write, fstat, close, fsync, rename, fchmod or mkostemp
//   KESTRUNE_FAULT_PATH    only calls on a file whose path contains this text count (for the
//                          calls on a descriptor, the path the descriptor was opened with)
//   KESTRUNE_FAULT_NTH     the counted call that is acted on, from 1 (default 1)
//   KESTRUNE_FAULT_ACTION  fail (default): return -1 with KESTRUNE_FAULT_ERRNO;
//                          zero: a read or write that moves no byte;
//                          short: a read or write that moves half the bytes asked for;
//                          append: before an open, add a byte to the file;
//                          unlink: before an open, remove the file;
//                          fifo: before an open, put a FIFO in the file's place;
//                          pause: before a write, create KESTRUNE_FAULT_MARK and wait for a
//                          signal for ever
//   KESTRUNE_FAULT_FIRED   a file created when the action has been taken, so that a row can tell
//                          a fault that never happened from one that was handled
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

enum class Action { kFail, kZero, kShort, kAppend, kUnlink, kFifo, kPause };

struct Plan {
  bool loaded = false;
  const char* call = nullptr;
  const char* path = nullptr;
  long nth = 1;
  int error = EIO;
  Action action = Action::kFail;
  const char* mark = nullptr;
  const char* fired = nullptr;
  long seen = 0;
  bool done = false;
};

Plan g_plan;

template <typename F>
F Next(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

void Load() {
  if (g_plan.loaded) return;
  g_plan.loaded = true;
  g_plan.call = std::getenv("KESTRUNE_FAULT_CALL");
  g_plan.path = std::getenv("KESTRUNE_FAULT_PATH");
  if (const char* nth = std::getenv("KESTRUNE_FAULT_NTH")) g_plan.nth = std::atol(nth);
  if (const char* error = std::getenv("KESTRUNE_FAULT_ERRNO")) g_plan.error = std::atoi(error);
  g_plan.mark = std::getenv("KESTRUNE_FAULT_MARK");
  g_plan.fired = std::getenv("KESTRUNE_FAULT_FIRED");
  if (const char* action = std::getenv("KESTRUNE_FAULT_ACTION")) {
    const struct {
      const char* name;
      Action action;
    } kActions[] = {{"fail", Action::kFail},     {"zero", Action::kZero},
                    {"short", Action::kShort},   {"append", Action::kAppend},
                    {"unlink", Action::kUnlink}, {"fifo", Action::kFifo},
                    {"pause", Action::kPause}};
    for (const auto& known : kActions) {
      if (std::strcmp(known.name, action) == 0) g_plan.action = known.action;
    }
  }
}

// Creates an empty file; used for the marks, with the real open so that it is not counted.
void Touch(const char* path) {
  if (path == nullptr) return;
  static auto real_open = Next<int (*)(const char*, int, ...)>("open");
  const int fd = real_open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd >= 0) {
    static auto real_close = Next<int (*)(int)>("close");
    real_close(fd);
  }
}

// Both matchers load the plan themselves: they run before Strikes() on a process's first call.
bool PathMatches(const char* path) {
  Load();
  return g_plan.path == nullptr || (path != nullptr && std::strstr(path, g_plan.path) != nullptr);
}

bool DescriptorMatches(int fd) {
  Load();
  if (g_plan.path == nullptr) return true;
  char link[64];
  char target[PATH_MAX + 1];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t length = ::readlink(link, target, PATH_MAX);
  if (length < 0) return false;
  target[length] = '\0';
  return PathMatches(target);
}

// True when this call is the one to act on; it is then marked as fired.
bool Strikes(const char* call, bool matches) {
  Load();
  if (g_plan.done || g_plan.call == nullptr || std::strcmp(g_plan.call, call) != 0 || !matches) {
    return false;
  }
  if (++g_plan.seen != g_plan.nth) return false;
  g_plan.done = true;
  Touch(g_plan.fired);
  return true;
}

// The action of an open that strikes; returns false when the open itself is to fail.
bool PrepareOpen(const char* path) {
  switch (g_plan.action) {
    case Action::kAppend: {
      static auto real_open = Next<int (*)(const char*, int, ...)>("open");
      static auto real_write = Next<ssize_t (*)(int, const void*, size_t)>("write");
      static auto real_close = Next<int (*)(int)>("close");
      const int fd = real_open(path, O_WRONLY | O_APPEND | O_CLOEXEC);
      if (fd >= 0) {
        (void)real_write(fd, "+", 1);
        real_close(fd);
      }
      return true;
    }
    case Action::kUnlink:
      ::unlink(path);
      return true;
    case Action::kFifo:
      ::unlink(path);
      ::mkfifo(path, 0644);
      return true;
    default:
      return false;
  }
}

int OpenWith(const char* name, const char* path, int flags, va_list args) {
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) mode = va_arg(args, mode_t);
  if (Strikes("open", PathMatches(path)) && !PrepareOpen(path)) {
    errno = g_plan.error;
    return -1;
  }
  static auto real_open = Next<int (*)(const char*, int, ...)>("open");
  static auto real_open64 = Next<int (*)(const char*, int, ...)>("open64");
  return (std::strcmp(name, "open") == 0 ? real_open : real_open64)(path, flags, mode);
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const int fd = OpenWith("open", path, flags, args);
  va_end(args);
  return fd;
}

int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const int fd = OpenWith("open64", path, flags, args);
  va_end(args);
  return fd;
}

// The open without a mode of a build with checked calls (_FORTIFY_SOURCE, as Debian's packages
// are built) goes through these; like the C library's, they refuse a flag that needs a mode.
int __open_2(const char* path, int flags) {
  if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) std::abort();
  return open(path, flags);
}

int __open64_2(const char* path, int flags) {
  if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) std::abort();
  return open64(path, flags);
}

ssize_t read(int fd, void* buffer, size_t size) {
  static auto real_read = Next<ssize_t (*)(int, void*, size_t)>("read");
  if (Strikes("read", DescriptorMatches(fd))) {
    if (g_plan.action == Action::kZero) return 0;
    if (g_plan.action == Action::kShort) return real_read(fd, buffer, size / 2);
    errno = g_plan.error;
    return -1;
  }
  return real_read(fd, buffer, size);
}

// The read of a build with checked buffers (_FORTIFY_SOURCE) goes through here.
ssize_t __read_chk(int fd, void* buffer, size_t size, size_t buffer_size) {
  if (size > buffer_size) std::abort();
  return read(fd, buffer, size);
}

ssize_t write(int fd, const void* buffer, size_t size) {
  static auto real_write = Next<ssize_t (*)(int, const void*, size_t)>("write");
  if (Strikes("write", DescriptorMatches(fd))) {
    switch (g_plan.action) {
      case Action::kZero:
        return 0;
      case Action::kShort:
        return real_write(fd, buffer, size / 2);
      case Action::kPause:
        Touch(g_plan.mark);
        for (;;) ::pause();
      default:
        errno = g_plan.error;
        return -1;
    }
  }
  return real_write(fd, buffer, size);
}

int fstat(int fd, struct stat* info) {
  static auto real_fstat = Next<int (*)(int, struct stat*)>("fstat");
  if (Strikes("fstat", DescriptorMatches(fd))) {
    errno = g_plan.error;
    return -1;
  }
  return real_fstat(fd, info);
}

int fstat64(int fd, struct stat64* info) {
  static auto real_fstat64 = Next<int (*)(int, struct stat64*)>("fstat64");
  if (Strikes("fstat", DescriptorMatches(fd))) {
    errno = g_plan.error;
    return -1;
  }
  return real_fstat64(fd, info);
}

int close(int fd) {
  static auto real_close = Next<int (*)(int)>("close");
  if (Strikes("close", DescriptorMatches(fd))) {
    real_close(fd);  // the descriptor is gone, as after a real failed close
    errno = g_plan.error;
    return -1;
  }
  return real_close(fd);
}

int fsync(int fd) {
  static auto real_fsync = Next<int (*)(int)>("fsync");
  if (Strikes("fsync", DescriptorMatches(fd))) {
    errno = g_plan.error;
    return -1;
  }
  return real_fsync(fd);
}

int fchmod(int fd, mode_t mode) {
  static auto real_fchmod = Next<int (*)(int, mode_t)>("fchmod");
  if (Strikes("fchmod", DescriptorMatches(fd))) {
    errno = g_plan.error;
    return -1;
  }
  return real_fchmod(fd, mode);
}

int rename(const char* from, const char* to) {
  static auto real_rename = Next<int (*)(const char*, const char*)>("rename");
  if (Strikes("rename", PathMatches(to))) {
    errno = g_plan.error;
    return -1;
  }
  return real_rename(from, to);
}

int mkostemp(char* pattern, int flags) {
  static auto real_mkostemp = Next<int (*)(char*, int)>("mkostemp");
  if (Strikes("mkostemp", PathMatches(pattern))) {
    errno = g_plan.error;
    return -1;
  }
  return real_mkostemp(pattern, flags);
}

int mkostemp64(char* pattern, int flags) {
  static auto real_mkostemp64 = Next<int (*)(char*, int)>("mkostemp64");
  if (Strikes("mkostemp", PathMatches(pattern))) {
    errno = g_plan.error;
    return -1;
  }
  return real_mkostemp64(pattern, flags);
}

}  // extern "C"
