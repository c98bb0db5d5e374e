#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "io/file_access.h"
#include "io/io_failure.h"
#include "io/output_file.h"
#include "io/staged_file.h"
#include "io/temporary_files_posix.h"

namespace kestrune {
namespace {

// The temporary file being written, for RemovePendingOutput() in a signal handler.
std::array<char, 8192> g_pending_path;
volatile sig_atomic_t g_pending = 0;

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

void RemovePendingOutput() {
  if (g_pending) {
    ::unlink(g_pending_path.data());
    g_pending = 0;
  }
  RemoveStagedFiles();
}

OutputFile::~OutputFile() { Abandon(); }

void OutputFile::Abandon() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) {
    InterruptBlocker blocker;
    ::unlink(temporary_.c_str());
    g_pending = 0;
    temporary_.clear();
  }
}

Result<std::unique_ptr<OutputFile>> OutputFile::Create(std::string path) {
  std::unique_ptr<OutputFile> file(new OutputFile);
  file->path_ = std::move(path);
  file->target_ = file->path_;
  const char* const name = file->path_.c_str();

  struct stat info;
  const bool exists = ::stat(name, &info) == 0;
  if (!exists && errno != ENOENT) return IoFailure(errno, file->path_, FailureSite::kCreateOutput);
  struct stat link_info;
  const bool is_link = ::lstat(name, &link_info) == 0 && S_ISLNK(link_info.st_mode);

  bool in_place = (exists && !S_ISREG(info.st_mode)) || (!exists && is_link);
  if (exists && !in_place) {
    if (is_link) {
      std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(name, nullptr), &std::free);
      if (!resolved) return IoFailure(errno, file->path_, FailureSite::kCreateOutput);
      file->target_ = resolved.get();
    }
    // An output that may not be written is refused as a plain create would refuse it; the
    // rename below must not replace it behind its permissions.
    const int probe = ::open(file->target_.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    if (probe < 0) return IoFailure(errno, file->path_, FailureSite::kCreateOutput);
    ::close(probe);
    // In a sticky folder such as /tmp only the owner of a file or of the folder may replace
    // it; anyone else writes it in place, where its bits allow, as a plain create would.
    struct stat folder_info;
    const uid_t user = ::geteuid();
    if (user != 0 && info.st_uid != user &&
        ::stat(FolderOf(file->target_).c_str(), &folder_info) == 0 &&
        (folder_info.st_mode & S_ISVTX) != 0 && folder_info.st_uid != user) {
      in_place = true;
    }
  }

  if (!in_place) {
    const std::string pattern =
        FolderOf(file->target_) + "/" + TemporaryNamePattern(BaseNameOf(file->target_));
    if (pattern.size() < g_pending_path.size()) {
      InterruptBlocker blocker;
      std::memcpy(g_pending_path.data(), pattern.c_str(), pattern.size() + 1);
      file->fd_ = ::mkostemp(g_pending_path.data(), O_CLOEXEC);
      if (file->fd_ >= 0) {
        file->temporary_ = g_pending_path.data();
        g_pending = 1;
      }
    } else {
      errno = ENAMETOOLONG;
    }
    if (file->fd_ < 0) {
      const int error = errno;
      // A folder that refuses new files can still hold an output that may be written in place.
      // Only a refusal, though: a folder out of room or inodes would see the old output
      // truncated and then lost to the same shortage.
      const bool refused = error == EACCES || error == EPERM;
      if (!exists || !refused) return IoFailure(error, file->path_, FailureSite::kCreateOutput);
      in_place = true;
    } else {
      const mode_t mode = exists ? (info.st_mode & 07777) : NewFileMode();
      if (::fchmod(file->fd_, mode) != 0) {
        return IoFailure(errno, file->path_, FailureSite::kCreateOutput);
      }
      // Keeping the owner works only for a privileged user; others own what they replace, so a
      // refusal here is no failure.
      if (exists && ::fchown(file->fd_, info.st_uid, info.st_gid) != 0) errno = 0;
    }
  }

  if (in_place) {
    do {
      file->fd_ = ::open(file->target_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    } while (file->fd_ < 0 && errno == EINTR);
    if (file->fd_ < 0) return IoFailure(errno, file->path_, FailureSite::kCreateOutput);
  }
  return file;
}

Status OutputFile::Append(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return IoFailure(errno, path_, FailureSite::kWriteOutput);
    }
    if (written == 0) {
      Status failure = FailUnhandled(kIoDiskFull, FailureSite::kWriteOutput);
      failure.AddHint(
          IoFailureHint(FailureSite::kWriteOutput, path_, "nothing more could be stored"));
      return failure;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return Status();
}

Status OutputFile::Commit() {
  if (!temporary_.empty() && ::fsync(fd_) != 0) {
    return IoFailure(errno, path_, FailureSite::kSyncOutput);
  }
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) return IoFailure(errno, path_, FailureSite::kCloseOutput);
  if (temporary_.empty()) return Status();
  {
    InterruptBlocker blocker;
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
      return IoFailure(errno, path_, FailureSite::kReplaceOutput);
    }
    temporary_.clear();
    g_pending = 0;
  }
  // Make the rename itself durable; a folder that cannot be synced loses nothing written.
  const int folder = ::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return Status();
}

}  // namespace kestrune
