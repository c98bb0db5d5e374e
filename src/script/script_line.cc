/*
 * Parses one script line and applies it to the module: the trimmed line is split at its "=", the
 * key is looked up, and StoreValue converts the value and writes it to the module or its current
 * song. The order of lines matters, as "newsong" must come before the keywords of a song and a
 * block's file name before its address. Numbers and times are converted and tested before they are
 * stored, so a refused value leaves its field untouched.
 */
#include "script/script_line.h"

#include <array>
#include <cstdint>

#include "base/byte_words.h"
#include "script/keywords.h"
#include "script/line_errors.h"
#include "script/number_parser.h"
#include "script/time_parser.h"

namespace kestrune {
namespace {

// Names the keywords that StoreValue writes to the module itself. Every other one, a newly added
// keyword included, counts as a song keyword, so ParseScriptLine refuses it before StoreValue can
// ask for a current song that does not exist.
bool IsSongKeyword(Keyword keyword) {
  switch (keyword) {
    case Keyword::kAuthor:
    case Keyword::kMisc:
    case Keyword::kRipper:
    case Keyword::kFirstSong:
    case Keyword::kFileVersion:
    case Keyword::kPlayerVersion:
      return false;
    default:
      return true;
  }
}

// Stores a converted number into a target field, whose width the range test has made sure of.
template <typename Field>
Status StoreNumber(std::string_view value, ValueWidth width, Field& target) {
  Result<std::uint32_t> number = ParseNumber(value, width);
  if (!number.ok()) return std::move(number).status();
  target = static_cast<Field>(number.value());
  return Status();
}

Status StoreValue(ModuleDescription& module, Keyword keyword, std::string_view value) {
  switch (keyword) {
    case Keyword::kAuthor:
      module.AuthorIndex = InternString(module, value);
      return Status();
    case Keyword::kMisc:
      module.MiscIndex = InternString(module, value);
      return Status();
    case Keyword::kRipper:
      module.RipperText.assign(value);
      return Status();
    case Keyword::kName:
      module.CurrentSong().nameIndex = InternString(module, value);
      return Status();
    case Keyword::kFirstSong:
      return StoreNumber(value, ValueWidth::kByte, module.firstSong);
    case Keyword::kStack:
      return StoreNumber(value, ValueWidth::kWord, module.CurrentSong().stack);
    case Keyword::kHiReg:
      return StoreNumber(value, ValueWidth::kByte, module.CurrentSong().hiReg);
    case Keyword::kLoReg:
      return StoreNumber(value, ValueWidth::kByte, module.CurrentSong().loReg);
    case Keyword::kCodeAddress: {
      std::vector<SongBlock>& blocks = module.CurrentSong().blocks;
      // The address belongs to the block added last in this song. This test comes before the
      // number is parsed, so a missing block is reported even when the value is malformed too. A
      // second address line for the same block replaces the first.
      if (blocks.empty()) return FailAtLine(LineErrorCode::kAddressWithoutBlock);
      Result<std::uint32_t> address = ParseNumber(value, ValueWidth::kWord);
      if (!address.ok()) return std::move(address).status();
      // 0 lies within the word range, so ParseNumber lets it through and it has to be refused
      // here.
      if (address.value() == 0) return FailAtLine(LineErrorCode::kZeroAddress);
      blocks.back().address = static_cast<std::uint16_t>(address.value());
      return Status();
    }
    case Keyword::kCodeName: {
      // Each such line adds another block, even when it names the same file again; an address line
      // that follows then fills in its address.
      SongBlock block;
      block.fileIndex = InternBlockFile(module, value);
      module.CurrentSong().blocks.push_back(block);
      return Status();
    }
    case Keyword::kInterrupt:
      return StoreNumber(value, ValueWidth::kWord, module.CurrentSong().interrupt);
    case Keyword::kInit:
      return StoreNumber(value, ValueWidth::kWord, module.CurrentSong().init);
    case Keyword::kFileVersion:
      return StoreNumber(value, ValueWidth::kByte, module.fileVersion);
    case Keyword::kPlayerVersion:
      return StoreNumber(value, ValueWidth::kByte, module.playerVersion);
    case Keyword::kSongLength:
    case Keyword::kFadeLength: {
      // Both forms end as frames: "500" and "0:10" each give 500, as 10 s hold 10 * 50 frames.
      Result<std::uint32_t> frames = ParseTime(value);
      if (!frames.ok()) return std::move(frames).status();
      const bool song_length = keyword == Keyword::kSongLength;
      // Only the song length must not be 0; a fade length of 0 is stored.
      if (song_length && frames.value() == 0) return FailAtLine(LineErrorCode::kOutOfRange);
      SongDescriptor& song = module.CurrentSong();
      (song_length ? song.songLength : song.fadeLength) =
          static_cast<std::uint16_t>(frames.value());
      return Status();
    }
  }
  return FailAtLine(LineErrorCode::kUnknownKeyword);  // not reached: every keyword is handled
}

}  // namespace

// Returns a view into the same bytes, without a copy; a text of blanks alone gives an empty view.
std::string_view TrimBlanks(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

Status ParseScriptLine(ModuleDescription& module, std::string_view line) {
  line = TrimBlanks(line);
  if (line.empty()) return Status();
  const char* const found = FindByte(line.data(), line.data() + line.size(), '=');
  if (found == nullptr) {
    if (!IsNewSong(line)) return FailAtLine(LineErrorCode::kBadLineStructure);
    AddSong(module);
    return Status();
  }
  const auto equals = static_cast<std::size_t>(found - line.data());
  // On a trimmed line an "=" at either end means that the key or the value is missing. Ruling this
  // out also lets the two blank-skipping loops below run without a bounds test, as each is sure to
  // meet a byte that is no blank.
  if (equals == 0 || equals + 1 == line.size()) {
    return FailAtLine(LineErrorCode::kBadLineStructure);
  }
  // The line starts with no blank, so neither does the key, nor the value after its own blanks.
  std::size_t key_size = equals;
  while (IsBlank(line[key_size - 1])) --key_size;
  const std::int32_t number = LookupKeyword(line.substr(0, key_size), line.data() + line.size());
  if (number < 0) return FailAtLine(LineErrorCode::kUnknownKeyword);
  const auto keyword = static_cast<Keyword>(number);
  // Tested before the value is looked at, so a bad number ahead of the first "newsong" is reported
  // as a missing song.
  if (IsSongKeyword(keyword) && module.SongCount == 0) {
    return FailAtLine(LineErrorCode::kSongKeywordWithoutSong);
  }
  // For "stack  =  5" the "=" is at 7: the key shrinks from 7 bytes to 5, and the value start
  // moves from 8 to 10.
  std::size_t value = equals + 1;
  while (IsBlank(line[value])) ++value;  // the last byte of the line is no blank
  return StoreValue(module, keyword, line.substr(value));
}

}  // namespace kestrune
