#include "script/keywords.h"

#include <array>
#include <cstddef>

#include "model/byte_words.h"

namespace kestrune {
namespace {

constexpr std::array<std::string_view, 16> kKeywords = {
    "author",      "misc",          "ripper",      "name",       "firstsong", "stack",
    "hireg",       "loreg",         "codeaddress", "codename",   "interrupt", "init",
    "fileversion", "playerversion", "songlength",  "fadelength",
};

constexpr std::size_t kLongestKeyword = 13;  // "playerversion"

// A key of up to 16 bytes, lower-cased, in two words: bytes 0 to 7 and 8 to 15, zero beyond it.
struct KeyWords {
  std::uint64_t low = 0;
  std::uint64_t high = 0;
};

constexpr KeyWords WordsOf(std::string_view keyword) {
  KeyWords words;
  for (std::size_t i = 0; i < keyword.size(); ++i) {
    const auto byte = static_cast<std::uint64_t>(static_cast<unsigned char>(keyword[i]));
    (i < 8 ? words.low : words.high) |= byte << (8 * (i % 8));
  }
  return words;
}

// REQUIRES: key.size() <= 16
KeyWords LoweredWords(std::string_view key) {
  KeyWords words;
  if (key.size() <= 8) {
    words.low = LoadShortWord(key.data(), key.size());
  } else {
    words.low = LoadWord(key.data());
    words.high = LowerAsciiWord(LoadShortWord(key.data() + 8, key.size() - 8));
  }
  words.low = LowerAsciiWord(words.low);
  return words;
}

constexpr std::array<KeyWords, kKeywords.size()> kKeywordWords = [] {
  std::array<KeyWords, kKeywords.size()> words{};
  for (std::size_t i = 0; i < kKeywords.size(); ++i) words[i] = WordsOf(kKeywords[i]);
  return words;
}();

constexpr KeyWords kNewSong = WordsOf("newsong");

// No two keywords have both the same length and the same first letter, so that pair picks the
// one keyword a key can be: the table holds its number, or -1.
using KeywordsByLengthAndLetter = std::array<std::array<std::int8_t, 26>, kLongestKeyword + 1>;
constexpr KeywordsByLengthAndLetter kByLengthAndLetter = [] {
  KeywordsByLengthAndLetter table{};
  for (auto& row : table) row.fill(-1);
  for (std::size_t i = 0; i < kKeywords.size(); ++i) {
    std::int8_t& entry =
        table[kKeywords[i].size()][static_cast<std::size_t>(kKeywords[i][0] - 'a')];
    if (entry >= 0) throw "two keywords of the same length and first letter";  // no constant
    entry = static_cast<std::int8_t>(i);
  }
  return table;
}();

bool SameWords(const KeyWords& a, const KeyWords& b) {
  return ((a.low ^ b.low) | (a.high ^ b.high)) == 0;
}

}  // namespace

std::int32_t LookupKeyword(std::string_view key) {
  if (key.empty() || key.size() > kLongestKeyword) return -1;
  const KeyWords words = LoweredWords(key);
  const auto letter = static_cast<std::size_t>((words.low & 0xFF) - 'a');
  if (letter >= 26) return -1;
  const std::int8_t number = kByLengthAndLetter[key.size()][letter];
  if (number < 0 || !SameWords(words, kKeywordWords[static_cast<std::size_t>(number)])) return -1;
  return number;
}

bool IsNewSong(std::string_view key) {
  return key.size() == 7 && SameWords(LoweredWords(key), kNewSong);
}

}  // namespace kestrune
