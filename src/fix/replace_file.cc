#include "fix/replace_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "io/file_access.h"
#include "io/temporary_files_posix.h"

namespace kestrune::fix {
namespace {

std::string Why(std::string_view what, int error) {
  return std::string(what) + ": " + std::strerror(error);
}

// Writes `bytes` to the new file `fd` (`what`: "the temporary file"), gives it `mode`, syncs and
// closes it. Nothing on success, else why not.
std::optional<std::string> FillAndClose(int fd, std::string_view bytes, mode_t mode,
                                        const std::string& what) {
  std::optional<std::string> failure;
  std::size_t done = 0;
  while (!failure && done < bytes.size()) {
    const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0) failure = Why("cannot write " + what, errno);
    if (wrote > 0) done += static_cast<std::size_t>(wrote);
  }
  if (!failure && fchmod(fd, mode) != 0) failure = Why("cannot set its permissions", errno);
  if (!failure && fsync(fd) != 0) failure = Why("cannot sync " + what, errno);
  if (close(fd) != 0 && !failure) failure = Why("cannot close " + what, errno);
  return failure;
}

// A temporary file beside `path`, written with `bytes`, synced and closed; its name in `temp`.
std::optional<std::string> WriteTemporary(const std::string& path, std::string_view bytes,
                                          mode_t mode, std::string& temp) {
  const std::string folder = FolderOfPath(path);
  std::string name = folder + "." + path.substr(folder.size()) + ".kestrune-fix-XXXXXX";
  std::vector<char> buffer(name.begin(), name.end());
  buffer.push_back('\0');
  const int fd = mkstemp(buffer.data());
  if (fd < 0) return Why("cannot create a temporary file beside it", errno);
  temp.assign(buffer.data());
  const std::optional<std::string> failure = FillAndClose(fd, bytes, mode, "the temporary file");
  if (failure) {
    unlink(temp.c_str());
    temp.clear();
  }
  return failure;
}

void SyncFolder(const std::string& path) {
  const std::string folder = FolderOfPath(path);
  const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// The permission bits a new file gets: those of a file that the program creates (0644 less the
// process's umask, which can only be read by setting it).
mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0644 & ~mask;
}

// The whole content of the open file `fd`, or nothing when it cannot be read.
std::optional<std::string> ReadAll(int fd) {
  std::string bytes;
  char chunk[65536];
  for (;;) {
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) return bytes;
    bytes.append(chunk, static_cast<std::size_t>(got));
    if (bytes.size() > (std::size_t{1} << 24)) return std::nullopt;
  }
}

// Whether a placement call failed because the file system has no such operation (FAT has no
// hard links; some network shares have neither them nor a rename that never replaces).
bool Unsupported(int error) {
  return error == EINVAL || error == ENOSYS || error == EPERM || error == ENOTSUP ||
         error == EOPNOTSUPP;
}

constexpr std::string_view kExists = "it exists already, and is not replaced";

std::string PlaceFailure(int error) {
  return error == EEXIST ? std::string(kExists) : Why("cannot put the file in place", error);
}

// Writes `bytes` as the new file `path` with `mode`, created only where nothing stands (not even
// a link), and synced; a file it leaves half written is removed again.
std::optional<std::string> CreateExclusive(const std::string& path, std::string_view bytes,
                                           mode_t mode) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return PlaceFailure(errno);
  const std::optional<std::string> failure = FillAndClose(fd, bytes, mode, "the file");
  if (failure) unlink(path.c_str());
  return failure;
}

// Gives the file `from` (holding `bytes`) the new name `to` too, by a hard link, or where the
// file system has none by a copy created exclusively; neither replaces what stands at `to`.
std::optional<std::string> LinkOrCopy(const std::string& from, const std::string& to,
                                      std::string_view bytes, mode_t mode,
                                      const PlaceCalls& calls) {
  if (calls.link(from.c_str(), to.c_str()) == 0) return std::nullopt;
  if (!Unsupported(errno)) return PlaceFailure(errno);
  return CreateExclusive(to, bytes, mode);
}

}  // namespace

std::optional<std::string> MakeFolders(const std::string& root, const std::string& relative) {
  int folder = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return Why("cannot open the folder " + root, errno);
  std::optional<std::string> failure;
  std::size_t start = 0;
  while (!failure && start < relative.size()) {
    std::size_t end = relative.find('/', start);
    if (end == std::string::npos) end = relative.size();
    const std::string name = relative.substr(start, end - start);
    start = end + 1;
    if (name.empty()) continue;
    if (mkdirat(folder, name.c_str(), 0777) != 0 && errno != EEXIST) {
      failure = Why("cannot make the folder " + name, errno);
      break;
    }
    const int next = openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) {
      failure = errno == ELOOP || errno == ENOTDIR
                    ? name + " is taken by a link or a file, and is not followed"
                    : Why("cannot open the folder " + name, errno);
      break;
    }
    close(folder);
    folder = next;
  }
  close(folder);
  return failure;
}

PlaceCalls SystemPlaceCalls() {
  PlaceCalls calls;
  calls.renameNoReplace = [](const char* from, const char* to) {
#ifdef RENAME_NOREPLACE
    return renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
#else
    (void)from;
    (void)to;
    errno = ENOSYS;
    return -1;
#endif
  };
  calls.link = [](const char* from, const char* to) { return link(from, to); };
  return calls;
}

std::optional<std::string> WriteNewFile(const std::string& path, std::string_view bytes,
                                        const PlaceCalls& calls) {
  struct stat info {};
  if (lstat(path.c_str(), &info) == 0) return std::string(kExists);
  const InterruptBlocker held;
  std::string temp;
  const mode_t mode = NewFileMode();
  if (auto failure = WriteTemporary(path, bytes, mode, temp)) return failure;
  std::optional<std::string> failure;
  if (calls.renameNoReplace(temp.c_str(), path.c_str()) == 0) {
    temp.clear();
  } else if (!Unsupported(errno)) {
    failure = PlaceFailure(errno);
  } else {
    failure = LinkOrCopy(temp, path, bytes, mode, calls);
  }
  if (!temp.empty()) unlink(temp.c_str());
  if (!failure) SyncFolder(path);
  return failure;
}

std::optional<std::string> ReplaceFile(const std::string& path, std::string_view expected,
                                       std::string_view bytes, const std::string& backup,
                                       const PlaceCalls& calls) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ELOOP) return "a symbolic link, which is not replaced in place";
    return Why("cannot open it again", errno);
  }
  struct stat before {};
  if (fstat(fd, &before) != 0 || !S_ISREG(before.st_mode)) {
    close(fd);
    return "not a regular file";
  }
  const std::optional<std::string> now = ReadAll(fd);
  close(fd);
  if (!now || *now != expected) return "it changed while it was mended, and is left as it is";
  const InterruptBlocker held;
  std::string temp;
  if (auto failure = WriteTemporary(path, bytes, before.st_mode & 07777, temp)) return failure;
  const auto fail = [&](std::string why) {
    unlink(temp.c_str());
    return std::optional<std::string>(std::move(why));
  };
  if (!backup.empty()) {
    if (auto failure = LinkOrCopy(path, backup, expected, before.st_mode & 07777, calls)) {
      return fail(*failure == kExists
                      ? "its backup " + backup + " exists already, and is not replaced"
                      : "cannot keep the original as " + backup + ": " + *failure);
    }
  }
  struct stat still {};
  if (lstat(path.c_str(), &still) != 0 || still.st_dev != before.st_dev ||
      still.st_ino != before.st_ino) {
    if (!backup.empty()) unlink(backup.c_str());
    return fail("it was replaced while it was mended, and is left as it is");
  }
  if (rename(temp.c_str(), path.c_str()) != 0) {
    const int error = errno;
    if (!backup.empty()) unlink(backup.c_str());
    return fail(Why("cannot put the mended file in place", error));
  }
  SyncFolder(path);
  return std::nullopt;
}

}  // namespace kestrune::fix
