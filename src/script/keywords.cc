#include "script/keywords.h"

#include <bit>
#include <cstring>
#include <string_view>

namespace kestrune {
namespace {

constexpr std::array<std::string_view, 16> kKeywords = {
    "author",      "misc",          "ripper",      "name",       "firstsong", "stack",
    "hireg",       "loreg",         "codeaddress", "codename",   "interrupt", "init",
    "fileversion", "playerversion", "songlength",  "fadelength",
};

struct KeyWords {
  std::uint64_t low;
  std::uint64_t high;
};
static_assert(sizeof(KeyWords) == sizeof(KeyBuffer));

// The keywords as they stand in a key buffer, compared two words at a time.
constexpr std::array<KeyWords, kKeywords.size()> kKeywordWords = [] {
  std::array<KeyWords, kKeywords.size()> words{};
  for (std::size_t i = 0; i < kKeywords.size(); ++i) {
    KeyBuffer key{};
    for (std::size_t j = 0; j < kKeywords[i].size(); ++j) key[j] = kKeywords[i][j];
    words[i] = std::bit_cast<KeyWords>(key);
  }
  return words;
}();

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

}  // namespace

std::int32_t LookupKeyword(const KeyBuffer& key, std::size_t size) {
  const auto letter = static_cast<unsigned char>(key[0] - 'a');
  if (size > kLongestKeyword || letter >= 26) return -1;
  const std::int8_t number = kByLengthAndLetter[size][letter];
  if (number < 0) return -1;
  KeyWords words;
  std::memcpy(&words, key.data(), sizeof(words));
  const KeyWords& keyword = kKeywordWords[static_cast<std::size_t>(number)];
  return ((words.low ^ keyword.low) | (words.high ^ keyword.high)) == 0 ? number : -1;
}

}  // namespace kestrune
