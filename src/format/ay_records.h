// The records of a ZXAYEMUL file, each with its fields in file order, and the constants of the
// format. FORMAT.md beside this file describes the whole file in prose.
//
// Every pointer field holds a relative pointer: the distance in bytes from the field's own first
// byte to its target, a signed 16-bit number, kept here as its 16-bit two's-complement pattern
// exactly as the file stores it.
#ifndef KESTRUNE_FORMAT_AY_RECORDS_H_
#define KESTRUNE_FORMAT_AY_RECORDS_H_

#include <array>
#include <cstddef>
#include <cstdint>

#include "format/record_layout.h"

namespace kestrune {

// The 20-byte file header at position 0.
struct ModuleHeader {
  std::array<char, 4> fileId{'Z', 'X', 'A', 'Y'};
  std::array<char, 4> typeId{'E', 'M', 'U', 'L'};
  std::uint8_t fileVersion = 0;
  std::uint8_t playerVersion = 0;
  std::uint16_t specialPlayerPtr = 0;  // 0: the file carries no special player
  std::uint16_t authorPtr = 0;
  std::uint16_t miscPtr = 0;
  std::uint8_t lastSong = 0;  // the number of songs minus one
  std::uint8_t firstSong = 0;
  std::uint16_t songsPtr = 0;  // to the first song table entry
};

// One entry of the song table, which follows the header.
struct SongEntry {
  std::uint16_t namePtr = 0;
  std::uint16_t dataPtr = 0;
};

// A song's data record.
struct SongData {
  std::uint8_t channelA = 0;  // channel-assignment bytes, 0 1 2 3 in every file Kestrune writes
  std::uint8_t channelB = 1;
  std::uint8_t channelC = 2;
  std::uint8_t channelNoise = 3;
  std::uint16_t songLength = 0;  // frames of 1/50 s
  std::uint16_t fadeLength = 0;  // frames of 1/50 s
  std::uint8_t hiReg = 0;        // the high byte of the registers the song starts with
  std::uint8_t loReg = 0;        // the low byte
  std::uint16_t pointsPtr = 0;
  std::uint16_t addressesPtr = 0;  // to the first entry of the song's block list
};

// A song's points record.
struct SongPoints {
  std::uint16_t stack = 0;
  std::uint16_t init = 0;       // 0: the first block's address
  std::uint16_t interrupt = 0;  // 0: players re-run init every frame
};

// One entry of a song's block list; a zero address word ends the list.
struct BlockEntry {
  std::uint16_t address = 0;
  std::uint16_t length = 0;
  std::uint16_t offset = 0;  // to the block's data
};

template <typename Record>
struct RecordFormat;

template <>
struct RecordFormat<ModuleHeader> {
  using Layout =
      RecordLayout<&ModuleHeader::fileId, &ModuleHeader::typeId, &ModuleHeader::fileVersion,
                   &ModuleHeader::playerVersion, &ModuleHeader::specialPlayerPtr,
                   &ModuleHeader::authorPtr, &ModuleHeader::miscPtr, &ModuleHeader::lastSong,
                   &ModuleHeader::firstSong, &ModuleHeader::songsPtr>;
};
template <>
struct RecordFormat<SongEntry> {
  using Layout = RecordLayout<&SongEntry::namePtr, &SongEntry::dataPtr>;
};
template <>
struct RecordFormat<SongData> {
  using Layout = RecordLayout<&SongData::channelA, &SongData::channelB, &SongData::channelC,
                              &SongData::channelNoise, &SongData::songLength, &SongData::fadeLength,
                              &SongData::hiReg, &SongData::loReg, &SongData::pointsPtr,
                              &SongData::addressesPtr>;
};
template <>
struct RecordFormat<SongPoints> {
  using Layout = RecordLayout<&SongPoints::stack, &SongPoints::init, &SongPoints::interrupt>;
};
template <>
struct RecordFormat<BlockEntry> {
  using Layout = RecordLayout<&BlockEntry::address, &BlockEntry::length, &BlockEntry::offset>;
};

// The size of a record in the file.
template <typename Record>
inline constexpr std::size_t kRecordSize = RecordFormat<Record>::Layout::kSize;

// The offset of a field within its record, e.g. kFieldOffset<&ModuleHeader::authorPtr>.
template <auto kField>
inline constexpr std::size_t kFieldOffset = RecordFormat<
    typename MemberTraits<decltype(kField)>::ClassType>::Layout::template OffsetOf<kField>();

// Writes the record's kRecordSize<Record> bytes at `out`.
template <typename Record>
void EncodeRecord(const Record& record, char* out) {
  RecordFormat<Record>::Layout::Encode(record, out);
}

// Reads a record from the kRecordSize<Record> bytes at `in`.
template <typename Record>
Record DecodeRecord(const char* in) {
  return RecordFormat<Record>::Layout::template Decode<Record>(in);
}

// The sizes as the format states them: tags, versions, three pointers, last and first song, the
// song table pointer; two pointers; channels, lengths, registers, two pointers; three words;
// three words.
static_assert(kRecordSize<ModuleHeader> == 4 + 4 + 1 + 1 + 2 + 2 + 2 + 1 + 1 + 2);
static_assert(kRecordSize<ModuleHeader> == 20);
static_assert(kRecordSize<SongEntry> == 4);
static_assert(kRecordSize<SongData> == 14);
static_assert(kRecordSize<SongPoints> == 6);
static_assert(kRecordSize<BlockEntry> == 6);
static_assert(kFieldOffset<&ModuleHeader::authorPtr> == 12);
static_assert(kFieldOffset<&ModuleHeader::miscPtr> == 14);
static_assert(kFieldOffset<&ModuleHeader::songsPtr> == 18);
static_assert(kFieldOffset<&SongData::pointsPtr> == 10);
static_assert(kFieldOffset<&SongData::addressesPtr> == 12);
static_assert(kFieldOffset<&BlockEntry::offset> == 4);

// The word that ends a block list where the next entry's address would stand.
inline constexpr std::size_t kBlockListEndSize = 2;

// The farthest a relative pointer reaches forward.
inline constexpr std::int64_t kMaxPointerDistance = 32767;
// A block is at most this long: its length field is 16 bits.
inline constexpr std::uint64_t kMaxBlockLength = 65535;
// A block's bytes lie below this in the player's memory.
inline constexpr std::int64_t kAddressSpaceSize = 65536;
// The header's last-song byte describes at most this many songs.
inline constexpr std::int64_t kMaxSongsInFile = 256;

// The file's first eight bytes.
inline constexpr std::array<char, 8> kFileTag = {'Z', 'X', 'A', 'Y', 'E', 'M', 'U', 'L'};

}  // namespace kestrune

#endif  // KESTRUNE_FORMAT_AY_RECORDS_H_
