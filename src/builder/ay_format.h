// Sizes of the records of a ZXAYEMUL file. The layout itself is described in FORMAT.md beside
// this file.
#ifndef KESTRUNE_BUILDER_AY_FORMAT_H_
#define KESTRUNE_BUILDER_AY_FORMAT_H_

#include <cstdint>

namespace kestrune {

// "ZXAY" "EMUL", file and player version, then the special-player, author and misc pointers,
// last and first song, and the pointer to the song table.
inline constexpr std::int64_t kHeaderSize = 4 + 4 + 1 + 1 + 2 + 2 + 2 + 1 + 1 + 2;
inline constexpr std::int64_t kSongEntrySize = 2 + 2;                     // name, data pointers
inline constexpr std::int64_t kSongDataSize = 4 + 2 + 2 + 1 + 1 + 2 + 2;  // channels ... addresses
inline constexpr std::int64_t kSongPointsSize = 2 + 2 + 2;                // stack, init, interrupt
inline constexpr std::int64_t kBlockEntrySize = 2 + 2 + 2;                // address, length, offset
inline constexpr std::int64_t kBlockListEndSize = 2;                      // a zero address word

// Positions of the pointer fields within their records.
inline constexpr std::int64_t kAuthorPtrField = 12;
inline constexpr std::int64_t kMiscPtrField = 14;
inline constexpr std::int64_t kSongsPtrField = 18;
inline constexpr std::int64_t kDataPtrInEntry = 2;
inline constexpr std::int64_t kPointsPtrInData = 10;
inline constexpr std::int64_t kAddressesPtrInData = 12;
inline constexpr std::int64_t kOffsetInBlockEntry = 4;

inline constexpr std::int64_t kMaxPointerDistance = 32767;
inline constexpr std::uint64_t kMaxBlockFileSize = 65535;
inline constexpr std::int64_t kAddressSpaceSize = 65536;

}  // namespace kestrune

#endif  // KESTRUNE_BUILDER_AY_FORMAT_H_
