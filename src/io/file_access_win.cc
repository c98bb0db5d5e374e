// The file operations on Windows. Names arrive as the script's bytes and reach the system's wide
// calls through the ANSI code page, as the system's own byte-string calls would pass them, and
// as full paths in the "\\?\" form, so that the system keeps them exactly as given.
#include <windows.h>

#include <string>
#include <utility>

#include "io/file_access.h"
#include "io/verbatim_path.h"

namespace kestrune {
namespace {

// GetFullPathNameW's full path of `path`; empty when it gives none.
std::wstring FullPathName(const std::wstring& path) {
  const DWORD size = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return std::wstring();
  std::wstring full(size, L'\0');
  const DWORD length = ::GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return std::wstring();
  full.resize(length);
  return full;
}

// The system's own words for its error number, in the ANSI code page, without the line end.
std::string SystemReason(int error) {
  char* text = nullptr;
  const DWORD length = ::FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string reason = length > 0 && text != nullptr ? std::string(text, length)
                                                     : "system error " + std::to_string(error);
  if (text != nullptr) ::LocalFree(text);
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                             reason.back() == ' ' || reason.back() == '.')) {
    reason.pop_back();
  }
  return reason;
}

Status FailureOf(int error, FailureSite site) {
  // The system tells a missing file from a missing folder itself, and its numbers 2 to 5 mean
  // what the failure codes 2 to 5 mean.
  switch (static_cast<DWORD>(error)) {
    case ERROR_FILE_NOT_FOUND:
      return FailUnhandled(kIoFileNotFound, site);
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_DIRECTORY:
      return FailUnhandled(kIoInvalidFilename, site);
    case ERROR_TOO_MANY_OPEN_FILES:
      return FailUnhandled(kIoTooManyOpenFiles, site);
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
    case ERROR_FILE_READ_ONLY:
      return FailUnhandled(kIoAccessDenied, site);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_FILE_TOO_LARGE:
      return FailUnhandled(kIoDiskFull, site);
    default:
      return FailUnhandledPlatformError(error, site);
  }
}

}  // namespace

std::string CurrentFolder() {
  const DWORD size = ::GetCurrentDirectoryA(0, nullptr);
  std::string folder(size, '\0');
  const DWORD length = size == 0 ? 0 : ::GetCurrentDirectoryA(size, folder.data());
  if (length == 0 || length >= size) return "the current folder";
  folder.resize(length);
  return folder;
}

std::string FolderOfPath(std::string_view path) {
  std::size_t end = path.find_last_of("/\\");
  if (end == std::string_view::npos) end = path.size() >= 2 && path[1] == ':' ? 1 : end;
  return end == std::string_view::npos ? std::string() : std::string(path.substr(0, end + 1));
}

bool IsCurrentFolder(const std::string& folder) {
  if (folder.empty()) return true;
  char here[MAX_PATH];
  char there[MAX_PATH];
  const DWORD a = ::GetFullPathNameA(".", MAX_PATH, here, nullptr);
  const DWORD b = ::GetFullPathNameA((folder + ".").c_str(), MAX_PATH, there, nullptr);
  return a > 0 && a < MAX_PATH && b > 0 && b < MAX_PATH && ::lstrcmpiA(here, there) == 0;
}

std::string LineEndConversionCommand(const std::string& path) {
  // Windows PowerShell writes the lines it reads back with CR LF.
  std::string quoted;
  for (const char c : path) quoted += c == '\'' ? std::string("''") : std::string(1, c);
  return "powershell -Command \"(Get-Content '" + quoted + "') | Set-Content '" + quoted + "'\"";
}

Status IoFailure(int error, std::string_view path, FailureSite site) {
  Status status = FailureOf(error, site);
  status.AddHint(IoFailureHint(site, path, SystemReason(error)));
  return status;
}

Result<std::wstring> WidePath(std::string_view path, FailureSite site) {
  // A name with a NUL byte would reach the system cut short and so name another file.
  if (path.find('\0') != std::string_view::npos) return FailUnhandled(kIoInvalidFilename, site);
  if (path.empty()) return std::wstring();
  if (path.size() > 0x7FFFFFFF) return FailUnhandled(kIoInvalidFilename, site);
  const int length = static_cast<int>(path.size());
  const int wide_length =
      ::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, path.data(), length, nullptr, 0);
  if (wide_length <= 0) return FailUnhandled(kIoInvalidFilename, site);
  std::wstring wide(static_cast<std::size_t>(wide_length), L'\0');
  ::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, path.data(), length, wide.data(),
                        wide_length);
  // A plain name would lose its trailing full stops and blanks ("tune." opens "tune").
  return VerbatimPath(wide, FullPathName);
}

InputFile::InputFile(InputFile&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), path_(std::move(other.path_)) {}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  if (this != &other) {
    if (handle_ != nullptr) ::CloseHandle(handle_);
    handle_ = std::exchange(other.handle_, nullptr);
    path_ = std::move(other.path_);
  }
  return *this;
}

InputFile::~InputFile() {
  if (handle_ != nullptr) ::CloseHandle(handle_);
}

// `nonblocking` needs nothing here: opening a pipe or a device does not wait, and what is not a
// disk file is refused by its callers before any read.
Result<InputFile> InputFile::Open(std::string_view path, bool, FailureSite site) {
  InputFile file;
  file.path_.assign(path);
  Result<std::wstring> wide = WidePath(path, site);
  if (!wide.ok()) return std::move(wide).status();
  // Others may read the file meanwhile, but not change it.
  const HANDLE handle = ::CreateFileW(wide.value().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return IoFailure(static_cast<int>(::GetLastError()), path, site);
  }
  file.handle_ = handle;
  return file;
}

Result<FileInfo> InputFile::Stat(FailureSite site) const {
  FileInfo result;
  ::SetLastError(NO_ERROR);
  const DWORD type = ::GetFileType(handle_);
  if (type == FILE_TYPE_UNKNOWN && ::GetLastError() != NO_ERROR) {
    return IoFailure(static_cast<int>(::GetLastError()), path_, site);
  }
  if (type != FILE_TYPE_DISK) return result;  // a device, a pipe: neither file nor folder
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(handle_, &info)) {
    return IoFailure(static_cast<int>(::GetLastError()), path_, site);
  }
  result.directory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  result.regular = !result.directory;
  result.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  return result;
}

Result<std::size_t> InputFile::ReadSome(char* buffer, std::size_t size, FailureSite site) {
  const DWORD wanted = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
  DWORD got = 0;
  if (!::ReadFile(handle_, buffer, wanted, &got, nullptr)) {
    const DWORD error = ::GetLastError();
    // The writing end of a pipe went away: the end of what it had to give.
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return std::size_t{0};
    return IoFailure(static_cast<int>(error), path_, site);
  }
  return static_cast<std::size_t>(got);
}

Status InputFile::Close(FailureSite site) {
  const HANDLE handle = std::exchange(handle_, nullptr);
  if (!::CloseHandle(handle)) return IoFailure(static_cast<int>(::GetLastError()), path_, site);
  return Status();
}

}  // namespace kestrune

namespace kestrune {
namespace {

bool FileIdentity(std::string_view path, DWORD flags, BY_HANDLE_FILE_INFORMATION* info) {
  Result<std::wstring> wide = WidePath(path, FailureSite::kStatScript);
  if (!wide.ok()) return false;
  const HANDLE handle =
      ::CreateFileW(wide.value().c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool known = ::GetFileInformationByHandle(handle, info);
  ::CloseHandle(handle);
  return known;
}

}  // namespace

bool IsSameFile(std::string_view candidate, std::string_view file) {
  BY_HANDLE_FILE_INFORMATION first;
  BY_HANDLE_FILE_INFORMATION second;
  return FileIdentity(candidate, FILE_FLAG_OPEN_REPARSE_POINT, &first) &&
         FileIdentity(file, 0, &second) &&
         first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
         first.nFileIndexHigh == second.nFileIndexHigh &&
         first.nFileIndexLow == second.nFileIndexLow;
}

bool IsFolder(std::string_view path) {
  Result<std::wstring> wide = WidePath(path, FailureSite::kStatScript);
  if (!wide.ok()) return false;
  const DWORD attributes = ::GetFileAttributesW(wide.value().c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace kestrune
