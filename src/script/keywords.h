// The keywords of the script language.
#ifndef KESTRUNE_SCRIPT_KEYWORDS_H_
#define KESTRUNE_SCRIPT_KEYWORDS_H_

#include <array>
#include <cstddef>
#include <cstdint>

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

inline constexpr std::size_t kLongestKeyword = 13;  // "playerversion"

// A key to look up: its bytes, then zero bytes up to the end.
using KeyBuffer = std::array<char, 16>;

// The number (0 to 15) of the keyword equal to the first `size` bytes of `key`, or -1 when there
// is none. REQUIRES: those bytes are already lower-cased and the rest of `key` is zero bytes.
std::int32_t LookupKeyword(const KeyBuffer& key, std::size_t size);

}  // namespace kestrune

#endif  // KESTRUNE_SCRIPT_KEYWORDS_H_
