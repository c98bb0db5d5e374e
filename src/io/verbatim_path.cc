#include "io/verbatim_path.h"

#include <cstddef>
#include <vector>

namespace kestrune {
namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool IsDriveLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

// "X:" and a separator.
bool StartsWithDrive(std::wstring_view path) {
  return path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == L':' && IsSeparator(path[2]);
}

// "\\?\", "\\.\" or "\??\": a path for the system's own namespaces.
bool IsSystemNamespacePath(std::wstring_view path) {
  return path.size() >= 4 && path[0] == L'\\' && path[3] == L'\\' &&
         ((path[1] == L'\\' && (path[2] == L'?' || path[2] == L'.')) ||
          (path[1] == L'?' && path[2] == L'?'));
}

// The next name of `path` from `at` up to a separator or the end; moves `at` past it.
std::wstring_view NextName(std::wstring_view path, std::size_t* at) {
  const std::size_t begin = *at;
  while (*at < path.size() && !IsSeparator(path[*at])) ++*at;
  return path.substr(begin, *at - begin);
}

// Splits off the root of `full`: "C:" for a drive, "UNC\server\share" for a share (the text
// after "\\?\" either way); `*rest` is what follows it. Returns false when `full` has neither.
bool SplitRoot(std::wstring_view full, std::wstring* root, std::wstring_view* rest) {
  std::wstring_view share_path;  // "server\share..." of a UNC path
  bool share = false;
  if (full.size() >= 4 && IsSeparator(full[0]) && IsSeparator(full[1]) && full[2] == L'?' &&
      IsSeparator(full[3])) {
    full.remove_prefix(4);
    if (full.size() >= 4 && (full[0] | 0x20) == L'u' && (full[1] | 0x20) == L'n' &&
        (full[2] | 0x20) == L'c' && IsSeparator(full[3])) {
      share = true;
      share_path = full.substr(4);
    } else if (!StartsWithDrive(full)) {
      return false;
    }
  } else if (!StartsWithDrive(full)) {
    if (full.size() < 2 || !IsSeparator(full[0]) || !IsSeparator(full[1])) return false;
    share = true;
    share_path = full.substr(2);
  }
  if (!share) {
    *root = std::wstring(full.substr(0, 2));
    *rest = full.substr(2);
    return true;
  }
  std::size_t at = 0;
  const std::wstring_view server = NextName(share_path, &at);
  // "\\.\" and "\\?\" begin device paths, no server.
  if (server.empty() || server == L"." || server == L"?" || at == share_path.size()) return false;
  ++at;
  const std::wstring_view share_name = NextName(share_path, &at);
  if (share_name.empty()) return false;
  *root = L"UNC\\" + std::wstring(server) + L"\\" + std::wstring(share_name);
  *rest = share_path.substr(at);
  return true;
}

}  // namespace

std::wstring VerbatimForm(std::wstring_view full) {
  std::wstring root;
  std::wstring_view rest;
  if (!SplitRoot(full, &root, &rest)) return std::wstring(full);
  std::vector<std::wstring_view> names;
  for (std::size_t at = 0; at < rest.size();) {
    if (IsSeparator(rest[at])) {
      ++at;
      continue;
    }
    const std::wstring_view name = NextName(rest, &at);
    if (name == L".") continue;
    if (name == L"..") {
      if (!names.empty()) names.pop_back();
      continue;
    }
    names.push_back(name);
  }
  std::wstring verbatim = L"\\\\?\\" + root;
  for (const std::wstring_view name : names) verbatim.append(L"\\").append(name);
  // "C:\" names the drive's root folder, and a final separator asks for a folder.
  if (names.empty() || (!rest.empty() && IsSeparator(rest.back()))) verbatim.push_back(L'\\');
  return verbatim;
}

std::wstring VerbatimPath(const std::wstring& path, const SystemFullPath& system_full_path) {
  if (path.empty() || IsSystemNamespacePath(path)) return path;
  const std::wstring system = system_full_path(path);
  const bool device = system.size() >= 4 && system.compare(0, 4, L"\\\\.\\") == 0;
  if (system.empty() || device) return path;
  if (StartsWithDrive(path) || (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]))) {
    return VerbatimForm(path);
  }
  std::wstring base;
  std::wstring_view relative = path;
  if (path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == L':') {
    base = system_full_path(path.substr(0, 2));  // that drive's current folder
    relative.remove_prefix(2);
  } else if (IsSeparator(path[0])) {
    base = system_full_path(L"\\");  // the root of the current folder's drive or share
  } else {
    base = system_full_path(L".");
  }
  if (base.empty()) return path;
  return VerbatimForm(base + L"\\" + std::wstring(relative));
}

}  // namespace kestrune
