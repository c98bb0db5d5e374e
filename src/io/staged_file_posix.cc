#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "io/file_access.h"
#include "io/io_failure.h"
#include "io/staged_file.h"
#include "io/temporary_files_posix.h"

namespace kestrune {
namespace {

// The temporary files that exist, for RemoveStagedFiles() in a signal handler: made and changed
// only while the signals that end a run are blocked, so that the handler never sees the list
// half-changed, and never freed, so that the handler neither allocates nor frees.
std::vector<std::string>* g_staged = nullptr;

void Register(const std::string& path) {
  if (g_staged == nullptr) g_staged = new std::vector<std::string>;
  g_staged->push_back(path);
}

void Unregister(const std::string& path) {
  if (g_staged == nullptr) return;
  g_staged->erase(std::remove(g_staged->begin(), g_staged->end(), path), g_staged->end());
}

Status WriteAll(int fd, std::string_view bytes, const std::string& path) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return IoFailure(errno, path, FailureSite::kWriteOutput);
    }
    if (written == 0) return FailUnhandled(kIoDiskFull, FailureSite::kWriteOutput);
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  if (::fsync(fd) != 0) return IoFailure(errno, path, FailureSite::kSyncOutput);
  return Status();
}

// Renames `from` to `to` unless something stands under `to`, link or not: false with EEXIST
// then. Where the file system has no such rename, a hard link and the removal of the old name.
bool RenameNoReplace(const char* from, const char* to) {
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
#endif
  if (::link(from, to) != 0) return false;
  ::unlink(from);
  return true;
}

}  // namespace

void RemoveStagedFiles() {
  if (g_staged == nullptr) return;
  for (const std::string& path : *g_staged) ::unlink(path.c_str());
}

StagedFile::~StagedFile() {
  if (temporary_.empty()) return;
  InterruptBlocker blocker;
  ::unlink(temporary_.c_str());
  Unregister(temporary_);
}

Result<std::unique_ptr<StagedFile>> StagedFile::Write(const std::string& folder,
                                                      std::string_view name,
                                                      std::string_view bytes) {
  std::unique_ptr<StagedFile> file(new StagedFile);
  std::string pattern = folder.empty() || folder == "." ? std::string() : folder;
  if (!pattern.empty() && pattern.back() != '/') pattern.push_back('/');
  pattern.append(TemporaryNamePattern(name));
  int fd = -1;
  {
    InterruptBlocker blocker;
    fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return IoFailure(errno, pattern, FailureSite::kCreateOutput);
    Register(pattern);
    file->temporary_ = pattern;
  }
  Status written = ::fchmod(fd, NewFileMode()) == 0
                       ? WriteAll(fd, bytes, pattern)
                       : IoFailure(errno, pattern, FailureSite::kCreateOutput);
  if (::close(fd) != 0 && errno != EINTR && written.ok()) {
    written = IoFailure(errno, pattern, FailureSite::kCloseOutput);
  }
  if (!written.ok()) return written;
  return file;
}

Result<Placed> StagedFile::Place(const std::string& path, Placement placement) {
  Result<Placed> placed = PlaceOnce(path, placement);
  if (placed.ok() && placed.value() != Placed::kTaken) {
    // Makes the rename itself durable; a folder that cannot be synced loses nothing written.
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
      ::fsync(fd);
      ::close(fd);
    }
  }
  return placed;
}

Result<Placed> StagedFile::PlaceOnce(const std::string& path, Placement placement) {
  InterruptBlocker blocker;
  // Twice at most: a plain file that goes between the look and the rename leaves a free name.
  for (int attempt = 0; attempt < 2; ++attempt) {
    struct stat info;
    const bool exists = ::lstat(path.c_str(), &info) == 0;
    if (!exists && errno != ENOENT) return IoFailure(errno, path, FailureSite::kReplaceOutput);
    if (exists) {
      if (placement != Placement::kReplaceRegular || !S_ISREG(info.st_mode)) return Placed::kTaken;
      // A link that takes the file's place now is replaced by the rename, never followed.
      if (::chmod(temporary_.c_str(), info.st_mode & 07777) != 0) {
        return IoFailure(errno, path, FailureSite::kReplaceOutput);
      }
      if (::rename(temporary_.c_str(), path.c_str()) != 0) {
        return IoFailure(errno, path, FailureSite::kReplaceOutput);
      }
      Unregister(temporary_);
      temporary_.clear();
      return Placed::kReplaced;
    }
    if (RenameNoReplace(temporary_.c_str(), path.c_str())) {
      Unregister(temporary_);
      temporary_.clear();
      return Placed::kNew;
    }
    if (errno != EEXIST) return IoFailure(errno, path, FailureSite::kReplaceOutput);
  }
  return Placed::kTaken;
}

}  // namespace kestrune
