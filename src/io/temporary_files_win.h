// What the Windows output files share: the random part of a temporary file's name.
#ifndef KESTRUNE_IO_TEMPORARY_FILES_WIN_H_
#define KESTRUNE_IO_TEMPORARY_FILES_WIN_H_

#include <windows.h>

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

}  // namespace kestrune

#endif  // KESTRUNE_IO_TEMPORARY_FILES_WIN_H_
