// What the Windows output files share: the name of a temporary file.
#ifndef KESTRUNE_IO_TEMPORARY_FILES_WIN_H_
#define KESTRUNE_IO_TEMPORARY_FILES_WIN_H_

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace kestrune {

// Eight hexadecimal digits, different for each process, moment and `attempt`.
inline std::wstring TemporarySuffix(unsigned attempt) {
  static const wchar_t kDigits[] = L"0123456789ABCDEF";
  std::uint32_t mix = ::GetCurrentProcessId() * 2654435761u ^
                      static_cast<std::uint32_t>(::GetTickCount64()) ^ (attempt * 40503u);
  std::wstring suffix(8, L'0');
  for (wchar_t& digit : suffix) {
    digit = kDigits[mix & 15];
    mix >>= 4;
  }
  return suffix;
}

// A name for a temporary file beside a file named `name`: ".<name>.<8 hexadecimal digits>", the
// name cut so that the whole stays within the 255 characters a name may have.
inline std::wstring TemporaryFileName(const std::wstring& name, unsigned attempt) {
  constexpr std::size_t kMaxNameCharacters = 255;
  return L"." + name.substr(0, kMaxNameCharacters - 10) + L"." + TemporarySuffix(attempt);
}

}  // namespace kestrune

#endif  // KESTRUNE_IO_TEMPORARY_FILES_WIN_H_
