#include "script/keywords.h"

#include <array>
#include <cstddef>

#include "base/byte_words.h"

namespace kestrune {
namespace {

constexpr std::size_t kLongestKeyword = 13;  // "playerversion"

// Every keyword, and "newsong", is made of small letters alone, and the only bytes that turn into
// a small letter when bit 5 (0x20) is set are that letter and its capital. So a key of the same
// length equals a keyword, letter case aside, exactly when the two agree with bit 5 set in every
// byte: no lower-casing needed.
constexpr std::uint64_t kCaseBits = kEveryByte * 0x20;

// A key of up to 16 bytes in two words, bytes 0 to 7 and 8 to 15, zero beyond it, and then bit 5
// set in every byte.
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
  words.low |= kCaseBits;
  words.high |= kCaseBits;
  return words;
}

// REQUIRES: 1 <= key.size() <= 13 and readable_end - key.data() >= key.size()
KeyWords CaselessWords(std::string_view key, const char* readable_end) {
  KeyWords words;
  const std::size_t size = key.size();
  if (readable_end - key.data() >= 16) {
    // Two whole words, the bytes beyond the key masked off: no branch on the key's length.
    const std::uint64_t ones = ~std::uint64_t{0};
    words.low = LoadWord(key.data()) & (size >= 8 ? ones : ~(ones << (8 * size)));
    words.high = LoadWord(key.data() + 8) & (size > 8 ? ~(ones << (8 * (size - 8))) : 0);
  } else if (size <= 8) {
    words.low = LoadShortWord(key.data(), size);
  } else {
    words.low = LoadWord(key.data());
    words.high = LoadShortWord(key.data() + 8, size - 8);
  }
  words.low |= kCaseBits;
  words.high |= kCaseBits;
  return words;
}

bool SameWords(const KeyWords& a, const KeyWords& b) {
  return ((a.low ^ b.low) | (a.high ^ b.high)) == 0;
}

constexpr std::array<KeyWords, kKeywordNames.size()> kKeywordWords = [] {
  std::array<KeyWords, kKeywordNames.size()> words{};
  for (std::size_t i = 0; i < kKeywordNames.size(); ++i) words[i] = WordsOf(kKeywordNames[i]);
  return words;
}();

constexpr KeyWords kNewSong = WordsOf("newsong");

// No two keywords have both the same length and the same first letter, so that pair picks the
// one keyword a key can be: the table holds its number, or -1.
using KeywordsByLengthAndLetter = std::array<std::array<std::int8_t, 26>, kLongestKeyword + 1>;
constexpr KeywordsByLengthAndLetter kByLengthAndLetter = [] {
  KeywordsByLengthAndLetter table{};
  for (auto& row : table) row.fill(-1);
  for (std::size_t i = 0; i < kKeywordNames.size(); ++i) {
    for (const char c : kKeywordNames[i]) {
      if (c < 'a' || c > 'z') throw "a keyword of other bytes than small letters";  // no constant
    }
    std::int8_t& entry =
        table[kKeywordNames[i].size()][static_cast<std::size_t>(kKeywordNames[i][0] - 'a')];
    if (entry >= 0) throw "two keywords of the same length and first letter";
    entry = static_cast<std::int8_t>(i);
  }
  return table;
}();

}  // namespace

std::int32_t LookupKeyword(std::string_view key, const char* readable_end) {
  if (key.empty() || key.size() > kLongestKeyword) return -1;
  const KeyWords words = CaselessWords(key, readable_end);
  const auto letter = static_cast<std::size_t>((words.low & 0xFF) - 'a');
  if (letter >= 26) return -1;
  const std::int8_t number = kByLengthAndLetter[key.size()][letter];
  if (number < 0 || !SameWords(words, kKeywordWords[static_cast<std::size_t>(number)])) return -1;
  return number;
}

bool IsNewSong(std::string_view key) {
  return key.size() == 7 && SameWords(CaselessWords(key, key.data() + key.size()), kNewSong);
}

}  // namespace kestrune
