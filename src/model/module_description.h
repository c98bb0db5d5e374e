// The one in-memory description of the .ay file being built, as the script says it: the header's
// values, the texts and block files that go into it, and the songs.
#ifndef KESTRUNE_MODEL_MODULE_DESCRIPTION_H_
#define KESTRUNE_MODEL_MODULE_DESCRIPTION_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/intern_table.h"

namespace kestrune {

// One "codename" line of a song: a block loaded from a block file at an address.
struct SongBlock {
  std::int32_t fileIndex = 0;  // into the BlockFileTable
  std::uint16_t address = 0;   // 0 while no "codeaddress" line has given it
};

// What the script says of one song.
struct SongDescriptor {
  std::int32_t nameIndex = 0;  // into the StringPool; 0 is the empty text
  std::vector<SongBlock> blocks;
  std::uint16_t songLength = 0;  // frames of 1/50 s; 0 while no "songlength" line has given it
  std::uint16_t fadeLength = 0;  // frames of 1/50 s
  std::uint8_t hiReg = 0;
  std::uint8_t loReg = 0;
  std::uint16_t stack = 0;
  std::uint16_t init = 0;
  std::uint16_t interrupt = 0;
};

// The texts stored in the output as zero-terminated strings: the author, the misc text and the
// song names. Entry 0 is the empty text.
class StringPool {
 public:
  std::int32_t Intern(std::string_view text) { return table_.Intern(text); }
  std::int32_t size() const { return table_.size(); }
  // REQUIRES: 0 <= index < size()
  std::string_view at(std::int32_t index) const { return table_.Text(index); }
  void Clear() { table_.Clear(); }

 private:
  InternTable table_;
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
  std::uint8_t fileVersion = 0;
  std::uint8_t playerVersion = 0;
  std::uint8_t firstSong = 0;
  StringPool strings;
  BlockFileTable blockFiles;
  std::int32_t AuthorIndex = 0;
  std::int32_t MiscIndex = 0;
  std::string RipperText;
  // Songs counted so far. Only the first kMaxSongs + 1 are kept in `songs`: a description with
  // more songs is refused before anything looks at them, so the last element is reused for every
  // song beyond that and only ever holds the current song. Element i belongs to song i.
  std::int64_t SongCount = 0;
  std::vector<SongDescriptor> songs;
  std::int64_t LineCounter = 0;

  // The song that the latest "newsong" line started. REQUIRES: SongCount > 0
  SongDescriptor& CurrentSong() { return songs.back(); }
};

// Puts the description into its start state: no songs, no block files, the string pool holding
// only the empty text at index 0 and every other field zero.
void ResetModule(ModuleDescription& module);

// Starts a new song with its defaults; it becomes the current song.
void AddSong(ModuleDescription& module);

// The StringPool index of `text`, appending it when it is new.
std::int32_t InternString(ModuleDescription& module, std::string_view text);

// The BlockFileTable index of `name`, appending it when it is new.
std::int32_t InternBlockFile(ModuleDescription& module, std::string_view name);

}  // namespace kestrune

#endif  // KESTRUNE_MODEL_MODULE_DESCRIPTION_H_
