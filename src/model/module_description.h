// The one in-memory description of the .ay file being built: its header, the texts and block
// files that go into it, and the songs with their records.
#ifndef KESTRUNE_MODEL_MODULE_DESCRIPTION_H_
#define KESTRUNE_MODEL_MODULE_DESCRIPTION_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/intern_table.h"

namespace kestrune {

// The 20-byte file header, fields in file order. Pointer fields hold the distance to their
// target as an ordinary number once the layout planner has run; the writer encodes them.
struct ModuleHeader {
  std::array<char, 4> fileId{'Z', 'X', 'A', 'Y'};
  std::array<char, 4> typeId{'E', 'M', 'U', 'L'};
  std::uint8_t fileVersion = 0;
  std::uint8_t playerVersion = 0;
  std::uint16_t specialPlayerPtr = 0;  // 0: the file carries no special player
  std::uint16_t authorPtr = 0;
  std::uint16_t miscPtr = 0;
  std::uint8_t lastSong = 0;
  std::uint8_t firstSong = 0;
  std::uint16_t songsPtr = 0;
};

// One "codename" line of a song: a block loaded from a block file at an address.
struct BlockEntry {
  std::int32_t fileIndex = 0;  // into the BlockFileTable; never written
  std::uint16_t address = 0;   // 0 while no "codeaddress" line has given it
  std::uint16_t length = 0;    // size of the block file; set by the planner
  std::uint16_t offset = 0;    // pointer to the block file's data; set by the planner
};

// The program's own bookkeeping of a song.
struct SongDescriptor {
  std::int32_t nameIndex = 0;  // into the StringPool; 0 is the empty text
  std::vector<BlockEntry> blocks;
};

// The 4-byte song table entry.
struct SongEntry {
  std::uint16_t namePtr = 0;
  std::uint16_t dataPtr = 0;
};

// The 14-byte song data record.
struct SongData {
  std::uint8_t channelA = 0;
  std::uint8_t channelB = 1;
  std::uint8_t channelC = 2;
  std::uint8_t channelNoise = 3;
  std::uint16_t songLength = 0;  // frames of 1/50 s; 0 while no "songlength" line has given it
  std::uint16_t fadeLength = 0;
  std::uint8_t hiReg = 0;
  std::uint8_t loReg = 0;
  std::uint16_t pointsPtr = 0;
  std::uint16_t addressesPtr = 0;
};

// The 6-byte points record.
struct SongPoints {
  std::uint16_t stack = 0;
  std::uint16_t init = 0;
  std::uint16_t interrupt = 0;
};

// A view of one StringPool entry.
struct PooledString {
  std::string_view text;
  bool used;
};

// The texts stored in the output as zero-terminated strings: the author, the misc text and the
// song names. Entry 0 is the empty text.
class StringPool {
 public:
  std::int32_t Intern(std::string_view text);
  std::int32_t size() const { return table_.size(); }
  // REQUIRES: 0 <= index < size()
  PooledString at(std::int32_t index) const {
    return {table_.Text(index), used_[static_cast<std::size_t>(index)] != 0};
  }
  void MarkUsed(std::int32_t index) { used_[static_cast<std::size_t>(index)] = 1; }
  void Clear();

 private:
  InternTable table_;
  std::vector<std::uint8_t> used_;
};

// The names of the block files, exactly as the script wrote them.
class BlockFileTable {
 public:
  std::int32_t Intern(std::string_view name) { return table_.Intern(name); }
  std::int32_t size() const { return table_.size(); }
  // REQUIRES: 0 <= index < size()
  std::string_view at(std::int32_t index) const { return table_.Text(index); }
  void Clear() { table_.Clear(); }

 private:
  InternTable table_;
};

// The most songs a file can describe: its last-song field is one byte.
inline constexpr std::int64_t kMaxSongs = 256;

struct ModuleDescription {
  ModuleHeader header;
  StringPool strings;
  BlockFileTable blockFiles;
  std::int32_t AuthorIndex = 0;
  std::int32_t MiscIndex = 0;
  std::string RipperText;
  // Songs counted so far. Only the first kMaxSongs + 1 are kept in the song arrays: a description
  // with more songs is refused before anything looks at them, so the arrays' last element is
  // reused for every song beyond that and only ever holds the current song. Element i of the four
  // arrays belongs to song i.
  std::int64_t SongCount = 0;
  std::vector<SongDescriptor> songDescriptors;
  std::vector<SongEntry> songEntries;
  std::vector<SongData> songData;
  std::vector<SongPoints> songPoints;
  std::int64_t LineCounter = 0;

  // Songs held in the arrays: SongCount, or kMaxSongs + 1 when there are more.
  std::size_t StoredSongs() const { return songDescriptors.size(); }
  // The song that the latest "newsong" line started. REQUIRES: SongCount > 0
  SongDescriptor& CurrentDescriptor() { return songDescriptors.back(); }
  SongData& CurrentData() { return songData.back(); }
  SongPoints& CurrentPoints() { return songPoints.back(); }
};

// Puts the description into its start state: no songs, no block files, the string pool holding
// only the empty text at index 0, the header's tags set and every other field zero.
void ResetModule(ModuleDescription& module);

// Starts a new song with its defaults; it becomes the current song.
void AddSong(ModuleDescription& module);

// The StringPool index of `text`, appending it when it is new.
std::int32_t InternString(ModuleDescription& module, std::string_view text);

// The BlockFileTable index of `name`, appending it when it is new.
std::int32_t InternBlockFile(ModuleDescription& module, std::string_view name);

}  // namespace kestrune

#endif  // KESTRUNE_MODEL_MODULE_DESCRIPTION_H_
