// The digits of numbers and times: one table of digit values, one reader of hexadecimal digits
// and one test of the prefix that marks them, in which each reader names the prefixes it takes.
#ifndef KESTRUNE_SCRIPT_DIGITS_H_
#define KESTRUNE_SCRIPT_DIGITS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kestrune {

// Decimal and hexadecimal digit values by byte; -1 for any other byte. A table, because tests
// of the three ranges mispredict on the mixed digits of hexadecimal values.
inline constexpr std::array<std::int8_t, 256> kHexDigitValues = [] {
  std::array<std::int8_t, 256> values{};
  for (int c = 0; c < 256; ++c) {
    values[static_cast<std::size_t>(c)] =
        static_cast<std::int8_t>(c >= '0' && c <= '9'   ? c - '0'
                                 : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                 : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                        : -1);
  }
  return values;
}();
inline int HexDigitValue(char c) { return kHexDigitValues[static_cast<unsigned char>(c)]; }
inline bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// The prefixes that can mark a hexadecimal value. Numbers and times differ in which they take,
// so each caller names its own set.
struct HexPrefixes {
  bool dollar = false;  // "$"
  bool hash = false;    // "#"
  bool zero_x = false;  // "0x" and "0X"
  bool bare_x = false;  // "x" and "X"
};

// The length of the prefix of `accepted` that `text` begins with; 0 when it begins with none.
// Inlined with a constant `accepted`, it is the tests of that set alone.
constexpr std::size_t HexPrefixLength(std::string_view text, HexPrefixes accepted) {
  if (text.empty()) return 0;
  const char first = text[0];
  if ((accepted.dollar && first == '$') || (accepted.hash && first == '#') ||
      (accepted.bare_x && (first == 'x' || first == 'X'))) {
    return 1;
  }
  if (accepted.zero_x && first == '0' && text.size() >= 2 && (text[1] == 'x' || text[1] == 'X')) {
    return 2;
  }
  return 0;
}

// Hexadecimal digits read as an unsigned pattern.
struct HexDigits {
  std::uint64_t value = 0;      // the pattern; only its last 16 digits when there are more
  std::size_t significant = 0;  // the number of digits after the leading zeros
};

// Reads `digits` as hexadecimal digits. Returns nothing when there are none or a byte is not a
// digit. Every caller refuses more significant digits than its value holds, so the pattern of
// more than 16 is never used.
inline std::optional<HexDigits> ReadHexDigits(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  std::size_t first = 0;
  while (first < digits.size() && digits[first] == '0') ++first;
  std::uint64_t value = 0;
  for (std::size_t at = first; at < digits.size(); ++at) {
    const int digit = HexDigitValue(digits[at]);
    if (digit < 0) return std::nullopt;
    value = (value << 4) | static_cast<std::uint64_t>(digit);
  }
  return HexDigits{value, digits.size() - first};
}

// Reads 1 to 9 decimal digits, which no 32-bit value overflows. Returns nothing when there are
// none or a byte is not a digit. REQUIRES: digits.size() <= 9
inline std::optional<std::uint32_t> ReadShortDecimal(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : digits) {
    // One unsigned comparison for both ends of the range.
    const auto digit = static_cast<std::uint32_t>(static_cast<unsigned char>(c) - '0');
    if (digit > 9) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace kestrune

#endif  // KESTRUNE_SCRIPT_DIGITS_H_
