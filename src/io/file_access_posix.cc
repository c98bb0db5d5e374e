/*
 * Carries out the file operations with POSIX calls and turns their errno values into Status
 * failures. An InputFile owns one descriptor, or -1 for none: Open fills it, a move hands it over,
 * and Close or the destructor gives it up. Its failed system calls go through IoFailure, which
 * picks the failure kind and adds a hint with the path and the system's words. The queries that
 * return bool answer false instead.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "io/file_access.h"

namespace kestrune {
namespace {

// True when the folder that would hold `path` exists.
bool ParentFolderExists(std::string_view path) {
  // "a.ay" gives ".", "x/a.ay" gives "x". "/a.ay" needs its own case, since cutting at the slash
  // would leave an empty name, which stat rejects.
  const std::size_t slash = path.rfind('/');
  std::string folder = slash == std::string_view::npos ? std::string(".")
                       : slash == 0                    ? std::string("/")
                                                       : std::string(path.substr(0, slash));
  struct stat info;
  return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

Status FailureOf(int error, std::string_view path, FailureSite site) {
  switch (error) {
    // ENOENT stands for a missing file and a missing folder alike, so the parent folder is looked
    // up to tell them apart.
    case ENOENT:
      return FailUnhandled(ParentFolderExists(path) ? kIoFileNotFound : kIoInvalidFilename, site);
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return FailUnhandled(kIoInvalidFilename, site);
    case EMFILE:
    case ENFILE:
      return FailUnhandled(kIoTooManyOpenFiles, site);
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY:
      return FailUnhandled(kIoAccessDenied, site);
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return FailUnhandled(kIoDiskFull, site);
    default:
      return FailUnhandledPlatformError(error, site);
  }
}

}  // namespace

std::string CurrentFolder() {
  // Not std::filesystem: it would bring the locale machinery into a program of a few lines.
  std::string folder(256, '\0');
  // ERANGE means the buffer is too small: it doubles from 256 bytes, and the last try is made with
  // 2 MiB.
  while (::getcwd(folder.data(), folder.size()) == nullptr) {
    if (errno != ERANGE || folder.size() > (1u << 20)) return "the current folder";
    folder.resize(folder.size() * 2);
  }
  folder.resize(std::char_traits<char>::length(folder.c_str()));
  return folder;
}

std::string FolderOfPath(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

bool IsCurrentFolder(const std::string& folder) {
  if (folder.empty()) return true;
  struct stat here;
  struct stat there;
  // Device and inode are compared, not spellings, so "./" and a link to the current folder match
  // too.
  return ::stat(".", &here) == 0 && ::stat(folder.c_str(), &there) == 0 &&
         here.st_dev == there.st_dev && here.st_ino == there.st_ino;
}

std::string LineEndConversionCommand(const std::string& path) {
  // The name as a shell reads it: in single quotes unless it is plain.
  std::string command = "sed -i 's/$/\\r/' ";
  if (!path.empty() && path.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                              "0123456789._-/") == std::string::npos) {
    command += path;
    return command;
  }
  command += '\'';
  for (const char c : path) {
    if (c == '\'') {
      // Ends the quoted part, adds an escaped quote and starts a new part: it's becomes 'it'\''s'.
      command += "'\\''";
    } else {
      command += c;
    }
  }
  command += '\'';
  return command;
}

Status IoFailure(int error, std::string_view path, FailureSite site) {
  // `error` is a copy of errno, so the stat that FailureOf may make cannot change the number
  // worded below.
  Status status = FailureOf(error, path, site);
  status.AddHint(IoFailureHint(site, path, std::strerror(error)));
  return status;
}

// The source is left at -1, so its destructor closes nothing.
InputFile::InputFile(InputFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  // Without this test a self-move would close the descriptor it is meant to keep.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

InputFile::~InputFile() {
  if (fd_ >= 0) ::close(fd_);
}

Result<InputFile> InputFile::Open(std::string_view path, bool nonblocking, FailureSite site) {
  InputFile file;
  file.path_.assign(path);
  // A name with a NUL byte would reach the system cut short and so name another file.
  if (file.path_.find('\0') != std::string::npos) return FailUnhandled(kIoInvalidFilename, site);
  const int flags = O_RDONLY | O_CLOEXEC | (nonblocking ? O_NONBLOCK : 0);
  do {
    file.fd_ = ::open(file.path_.c_str(), flags);
  } while (file.fd_ < 0 && errno == EINTR);
  if (file.fd_ < 0) return IoFailure(errno, path, site);
  return file;
}

Result<FileInfo> InputFile::Stat(FailureSite site) const {
  struct stat info;
  // Asks about the open descriptor, not the name, so a file renamed or replaced since Open does
  // not change the answer.
  if (::fstat(fd_, &info) != 0) return IoFailure(errno, path_, site);
  FileInfo result;
  result.regular = S_ISREG(info.st_mode);
  result.directory = S_ISDIR(info.st_mode);
  result.size = static_cast<std::uint64_t>(info.st_size);
  return result;
}

Result<std::size_t> InputFile::ReadSome(char* buffer, std::size_t size, FailureSite site) {
  for (;;) {
    const ssize_t got = ::read(fd_, buffer, size);
    // May be fewer bytes than asked for; ReadExactly loops for the rest. Only EINTR is retried, so
    // EAGAIN from a non-blocking descriptor comes back as a failure.
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return IoFailure(errno, path_, site);
  }
}

Status InputFile::Close(FailureSite site) {
  // Cleared before the close, so that the destructor cannot close the number again after another
  // open has reused it.
  const int fd = std::exchange(fd_, -1);
  // The descriptor is gone after close, even when it reports EINTR; do not retry.
  if (::close(fd) != 0 && errno != EINTR) return IoFailure(errno, path_, site);
  return Status();
}

}  // namespace kestrune

namespace kestrune {

bool IsSameFile(std::string_view candidate, std::string_view file) {
  struct stat first;
  struct stat second;
  // The order of the arguments matters when links are involved: with `b` a symbolic link to `a`,
  // ("b", "a") is false but ("a", "b") is true.
  return ::lstat(std::string(candidate).c_str(), &first) == 0 &&
         ::stat(std::string(file).c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

bool IsFolder(std::string_view path) {
  const std::string name(path);
  struct stat info;
  return name.find('\0') == std::string::npos && ::stat(name.c_str(), &info) == 0 &&
         S_ISDIR(info.st_mode);
}

}  // namespace kestrune
