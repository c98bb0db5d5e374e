// Staged files on Windows: a new file beside the output, put in place by MoveFileExW, which
// refuses a name that exists unless told to replace it, and then replaces a link itself.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "io/file_access.h"
#include "io/io_failure.h"
#include "io/staged_file.h"
#include "io/temporary_files_win.h"

namespace kestrune {
namespace {

// The temporary files that exist, for RemoveStagedFiles(), which the console's interrupt
// handler calls on a thread of its own; the lock keeps it out while the list changes.
SRWLOCK g_staged_lock = SRWLOCK_INIT;

// The list is allocated once and never destroyed, so the interrupt thread can still walk it while
// static destructors run at exit. Callers hold g_staged_lock.
std::vector<std::wstring>& Pending() {
  static auto* const pending = new std::vector<std::wstring>;
  return *pending;
}

// An SRW lock is not recursive: a thread that already holds it and makes a second StagedLock waits
// for itself forever.
class StagedLock {
 public:
  StagedLock() { ::AcquireSRWLockExclusive(&g_staged_lock); }
  ~StagedLock() { ::ReleaseSRWLockExclusive(&g_staged_lock); }
  StagedLock(const StagedLock&) = delete;
  StagedLock& operator=(const StagedLock&) = delete;
};

void Unregister(const std::wstring& path) {
  std::vector<std::wstring>& pending = Pending();
  pending.erase(std::remove(pending.begin(), pending.end(), path), pending.end());
}

int LastError() { return static_cast<int>(::GetLastError()); }

}  // namespace

// Once this returns, whatever needs the lock waits for good, so call it once, as the last step
// before the process ends.
void RemoveStagedFiles() {
  // The run is being ended: the lock stays taken, so that no temporary file comes after these.
  ::AcquireSRWLockExclusive(&g_staged_lock);
  for (const std::wstring& path : Pending()) ::DeleteFileW(path.c_str());
  Pending().clear();
}

// An empty temporary_ means that no file was created or that Place() has moved it, so only a file
// never placed is deleted here.
StagedFile::~StagedFile() {
  if (temporary_.empty()) return;
  StagedLock lock;
  ::DeleteFileW(temporary_.c_str());
  Unregister(temporary_);
}

Result<std::unique_ptr<StagedFile>> StagedFile::Write(const std::string& folder,
                                                      std::string_view name,
                                                      std::string_view bytes) {
  std::unique_ptr<StagedFile> file(new StagedFile);
  std::string joined = folder.empty() || folder == "." ? std::string() : folder;
  if (!joined.empty() && joined.back() != '/' && joined.back() != '\\') joined.push_back('/');
  const std::string path = joined + std::string(name);
  Result<std::wstring> wide = WidePath(path, FailureSite::kCreateOutput);
  if (!wide.ok()) return std::move(wide).status();
  // Without a separator, npos + 1 wraps to 0: the folder comes out empty and the name is the whole
  // path.
  const std::size_t separator = wide.value().find_last_of(L"\\/");
  const std::wstring wide_folder = wide.value().substr(0, separator + 1);
  const std::wstring wide_name = wide.value().substr(separator + 1);
  HANDLE handle = INVALID_HANDLE_VALUE;
  {
    // Creation and registration share one hold of the lock; otherwise RemoveStagedFiles() could
    // run between them and miss the new file.
    StagedLock lock;
    // Starting as "exists" lets the loop begin. A taken name leads to the next suffix, any other
    // error ends the loop, and after 100 taken names this error is the one reported.
    int error = ERROR_FILE_EXISTS;
    for (unsigned attempt = 0; attempt < 100 && error == ERROR_FILE_EXISTS; ++attempt) {
      const std::wstring temporary = wide_folder + TemporaryFileName(wide_name, attempt);
      // FILE_SHARE_DELETE lets RemoveStagedFiles() delete the file while Write() still has it
      // open.
      handle = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                             nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (handle == INVALID_HANDLE_VALUE) {
        error = LastError();
        continue;
      }
      file->temporary_ = temporary;
      Pending().push_back(temporary);
      break;
    }
    if (handle == INVALID_HANDLE_VALUE) return IoFailure(error, path, FailureSite::kCreateOutput);
  }
  Status written;
  while (!bytes.empty() && written.ok()) {
    // WriteFile counts in 32 bits, so large contents go in pieces of at most 1 GiB: 2.5 GiB takes
    // writes of 1, 1 and 0.5 GiB.
    const DWORD wanted = bytes.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes.size());
    DWORD done = 0;
    if (!::WriteFile(handle, bytes.data(), wanted, &done, nullptr)) {
      written = IoFailure(LastError(), path, FailureSite::kWriteOutput);
    } else if (done == 0) {
      // A write that succeeds with 0 bytes would repeat forever, so it counts as a full disk.
      written = FailUnhandled(kIoDiskFull, FailureSite::kWriteOutput);
    }
    bytes.remove_prefix(done);
  }
  if (written.ok() && !::FlushFileBuffers(handle)) {
    written = IoFailure(LastError(), path, FailureSite::kSyncOutput);
  }
  // CloseHandle stands first in the condition so that it runs even after a failed write; the
  // earlier failure is the one kept.
  if (!::CloseHandle(handle) && written.ok()) {
    written = IoFailure(LastError(), path, FailureSite::kCloseOutput);
  }
  // Dropping `file` here deletes the temporary file, whose handle is already closed.
  if (!written.ok()) return written;
  return file;
}

Result<Placed> StagedFile::Place(const std::string& path, Placement placement) {
  Result<std::wstring> wide = WidePath(path, FailureSite::kReplaceOutput);
  if (!wide.ok()) return std::move(wide).status();
  StagedLock lock;
  const DWORD attributes = ::GetFileAttributesW(wide.value().c_str());
  bool replace = false;
  // When the attributes cannot be read, `replace` stays false, so the move itself refuses a name
  // that exists after all.
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    const bool plain = (attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY |
                                      FILE_ATTRIBUTE_DEVICE)) == 0;
    if (placement != Placement::kReplaceRegular || !plain) return Placed::kTaken;
    replace = true;
  }
  const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
  if (!::MoveFileExW(temporary_.c_str(), wide.value().c_str(), flags)) {
    const DWORD error = ::GetLastError();
    // A file that appeared since the attribute check ends here, not overwritten. temporary_ is
    // kept, so the caller can try another name.
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return Placed::kTaken;
    return IoFailure(static_cast<int>(error), path, FailureSite::kReplaceOutput);
  }
  Unregister(temporary_);
  // Cleared only after Unregister() has used it; from here the destructor does nothing.
  temporary_.clear();
  return replace ? Placed::kReplaced : Placed::kNew;
}

}  // namespace kestrune
