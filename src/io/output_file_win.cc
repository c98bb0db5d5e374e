// The output file on Windows: a new file beside the output, put in its place by ReplaceFileW
// (which keeps the replaced file's attributes and security) or MoveFileExW once it is complete.
#include <windows.h>

#include <cstdint>
#include <memory>

#include "io/file_access.h"
#include "io/io_failure.h"
#include "io/output_file.h"
#include "io/staged_file.h"
#include "io/temporary_files_win.h"

namespace kestrune {
namespace {

// The temporary file being written, for RemovePendingOutput(). The console runs its interrupt
// handler on a thread of its own; the lock keeps the handler out from between the creation of a
// temporary file and its registration, and from between its rename and its unregistration.
SRWLOCK g_pending_lock = SRWLOCK_INIT;
wchar_t g_pending_path[32768];
bool g_pending = false;

class PendingLock {
 public:
  PendingLock() { ::AcquireSRWLockExclusive(&g_pending_lock); }
  ~PendingLock() { ::ReleaseSRWLockExclusive(&g_pending_lock); }
  PendingLock(const PendingLock&) = delete;
  PendingLock& operator=(const PendingLock&) = delete;
};

// The attributes of a replaced output that its successor takes over.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

int LastError() { return static_cast<int>(::GetLastError()); }

// Everything up to the name itself: the folder with its separator, or a drive ("C:") that is
// followed by a name relative to that drive's current folder; empty for a bare name.
std::size_t NameStart(const std::wstring& path) {
  const std::size_t separator = path.find_last_of(L"\\/");
  if (separator != std::wstring::npos) return separator + 1;
  return path.size() >= 2 && path[1] == L':' ? 2 : 0;
}

// A temporary file beside `target`, its name within the length a name may have.
std::wstring TemporaryName(const std::wstring& target, unsigned attempt) {
  const std::size_t start = NameStart(target);
  return target.substr(0, start) + TemporaryFileName(target.substr(start), attempt);
}

// The file that a link at `handle`'s name points at, by the name the system resolves it to.
bool FinalPath(HANDLE handle, std::wstring* path) {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetFinalPathNameByHandleW(
        handle, buffer.data(), static_cast<DWORD>(buffer.size()), FILE_NAME_NORMALIZED);
    if (length == 0) return false;
    if (length < buffer.size()) {
      buffer.resize(length);
      *path = std::move(buffer);
      return true;
    }
    buffer.resize(length);
  }
}

}  // namespace

void RemovePendingOutput() {
  // The run is being ended: the lock stays taken, so that no temporary file comes into being
  // after this one is gone.
  ::AcquireSRWLockExclusive(&g_pending_lock);
  if (g_pending) {
    // Opened with FILE_SHARE_DELETE: the file goes when the process's handle to it closes.
    ::DeleteFileW(g_pending_path);
    g_pending = false;
  }
  RemoveStagedFiles();
}

OutputFile::~OutputFile() { Abandon(); }

void OutputFile::Abandon() {
  if (handle_ != nullptr) ::CloseHandle(handle_);
  handle_ = nullptr;
  if (!temporary_.empty()) {
    PendingLock lock;
    ::DeleteFileW(temporary_.c_str());
    g_pending = false;
    temporary_.clear();
  }
}

Result<std::unique_ptr<OutputFile>> OutputFile::Create(std::string path) {
  std::unique_ptr<OutputFile> file(new OutputFile);
  file->path_ = std::move(path);
  Result<std::wstring> wide = WidePath(file->path_, FailureSite::kCreateOutput);
  if (!wide.ok()) return std::move(wide).status();
  file->target_ = std::move(wide).value();
  const auto fail = [&file](int error) {
    return IoFailure(error, file->path_, FailureSite::kCreateOutput);
  };

  // What stands under the name now. An output that may not be written is refused here as a
  // plain create would refuse it, so that the rename cannot replace it behind its attributes.
  const HANDLE probe = ::CreateFileW(file->target_.c_str(), GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  bool in_place = false;
  DWORD new_attributes = FILE_ATTRIBUTE_NORMAL;
  if (probe == INVALID_HANDLE_VALUE) {
    if (::GetLastError() != ERROR_FILE_NOT_FOUND) return fail(LastError());
  } else if (::GetFileType(probe) != FILE_TYPE_DISK) {
    // A device or a pipe is written as it is.
    file->handle_ = probe;
    return file;
  } else {
    file->replace_ = true;
    BY_HANDLE_FILE_INFORMATION info;
    const bool known = ::GetFileInformationByHandle(probe, &info);
    std::wstring resolved;
    const DWORD link_attributes = ::GetFileAttributesW(file->target_.c_str());
    if (link_attributes != INVALID_FILE_ATTRIBUTES &&
        (link_attributes & FILE_ATTRIBUTE_REPARSE_POINT) && FinalPath(probe, &resolved)) {
      file->target_ = std::move(resolved);  // the link stays, its target gets the content
    }
    ::CloseHandle(probe);
    if (!known) return fail(LastError());
    // Refused even where the write access above was granted (an administrator, or Wine run by
    // root), as the system refuses a read-only file to a plain create.
    if (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) return fail(ERROR_ACCESS_DENIED);
    new_attributes = info.dwFileAttributes & kKeptAttributes;
  }

  {
    PendingLock lock;
    int error = ERROR_FILE_EXISTS;
    for (unsigned attempt = 0; attempt < 100 && error == ERROR_FILE_EXISTS; ++attempt) {
      const std::wstring name = TemporaryName(file->target_, attempt);
      if (name.size() >= sizeof g_pending_path / sizeof g_pending_path[0]) {
        error = ERROR_FILENAME_EXCED_RANGE;
        break;
      }
      const HANDLE handle =
          ::CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                        CREATE_NEW, new_attributes, nullptr);
      if (handle == INVALID_HANDLE_VALUE) {
        error = LastError();
        continue;
      }
      file->handle_ = handle;
      file->temporary_ = name;
      name.copy(g_pending_path, name.size());
      g_pending_path[name.size()] = L'\0';
      g_pending = true;
      break;
    }
    if (file->handle_ == nullptr) {
      // A folder that refuses new files can still hold an output that may be written in place.
      if (!file->replace_) return fail(error);
      in_place = true;
    }
  }

  if (in_place) {
    file->replace_ = false;
    // Opened, then cut to nothing: CREATE_ALWAYS would refuse a hidden or system file.
    const HANDLE handle = ::CreateFileW(file->target_.c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                        nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return fail(LastError());
    file->handle_ = handle;
    if (!::SetEndOfFile(handle)) return fail(LastError());
  }
  return file;
}

Status OutputFile::Append(std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD wanted = bytes.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!::WriteFile(handle_, bytes.data(), wanted, &written, nullptr)) {
      return IoFailure(LastError(), path_, FailureSite::kWriteOutput);
    }
    if (written == 0) {
      Status failure = FailUnhandled(kIoDiskFull, FailureSite::kWriteOutput);
      failure.AddHint(
          IoFailureHint(FailureSite::kWriteOutput, path_, "nothing more could be stored"));
      return failure;
    }
    bytes.remove_prefix(written);
  }
  return Status();
}

Status OutputFile::Commit() {
  if (!temporary_.empty() && !::FlushFileBuffers(handle_)) {
    return IoFailure(LastError(), path_, FailureSite::kSyncOutput);
  }
  const HANDLE handle = handle_;
  handle_ = nullptr;
  if (!::CloseHandle(handle)) return IoFailure(LastError(), path_, FailureSite::kCloseOutput);
  if (temporary_.empty()) return Status();
  PendingLock lock;
  bool done = false;
  if (replace_) {
    done = ::ReplaceFileW(target_.c_str(), temporary_.c_str(), nullptr,
                          REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr,
                          nullptr);
  }
  // A new output, or a file system that cannot replace a file: a plain rename over it.
  if (!done && !::MoveFileExW(temporary_.c_str(), target_.c_str(),
                              MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return IoFailure(LastError(), path_, FailureSite::kReplaceOutput);
  }
  temporary_.clear();
  g_pending = false;
  return Status();
}

}  // namespace kestrune
