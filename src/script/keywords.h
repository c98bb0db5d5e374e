// The keywords of the script language.
#ifndef KESTRUNE_SCRIPT_KEYWORDS_H_
#define KESTRUNE_SCRIPT_KEYWORDS_H_

#include <array>
#include <cstdint>
#include <string_view>

namespace kestrune {

// Keyword numbers: positions in the keyword table.
enum class Keyword : std::int32_t {
  kAuthor = 0,
  kMisc,
  kRipper,
  kName,
  kFirstSong,
  kStack,
  kHiReg,
  kLoReg,
  kCodeAddress,
  kCodeName,
  kInterrupt,
  kInit,
  kFileVersion,
  kPlayerVersion,
  kSongLength,
  kFadeLength,
};

// The keywords' names, small letters, by keyword number.
inline constexpr std::array<std::string_view, 16> kKeywordNames = {
    "author",      "misc",          "ripper",      "name",       "firstsong", "stack",
    "hireg",       "loreg",         "codeaddress", "codename",   "interrupt", "init",
    "fileversion", "playerversion", "songlength",  "fadelength",
};

// The number (0 to 15) of the keyword that `key` is, its ASCII letters in either case, or -1 when
// it is none. Bytes after the key up to `readable_end` may be read too, which is faster when
// there are 16 bytes from the key's start. REQUIRES: readable_end >= key.data() + key.size()
std::int32_t LookupKeyword(std::string_view key, const char* readable_end);
inline std::int32_t LookupKeyword(std::string_view key) {
  return LookupKeyword(key, key.data() + key.size());
}

// Whether `key` is "newsong", its ASCII letters in either case.
bool IsNewSong(std::string_view key);

}  // namespace kestrune

#endif  // KESTRUNE_SCRIPT_KEYWORDS_H_
