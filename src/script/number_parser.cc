#include "script/number_parser.h"

#include <limits>

#include "script/line_errors.h"

namespace kestrune {
namespace {

// Reads hexadecimal digits as an unsigned pattern. Returns nothing when a byte is not a digit or
// there are none; sets *significant to the digit count without leading zeros. Digits beyond 16
// significant ones are still checked but no longer accumulated (the caller refuses them).
std::optional<std::uint64_t> ReadHexDigits(std::string_view digits, std::size_t* significant) {
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  // Counted here, not through the pointer, which the compiler must assume the digits may alias.
  std::size_t count = 0;
  for (const char c : digits) {
    const int digit = HexDigitValue(c);
    if (digit < 0) return std::nullopt;
    if (count == 0 && digit == 0) continue;
    if (++count <= 16) value = (value << 4) | static_cast<std::uint64_t>(digit);
  }
  *significant = count;
  return value;
}

bool StartsWithHexPrefix(std::string_view text, std::size_t* prefix_length) {
  if (!text.empty() && text[0] == '$') {
    *prefix_length = 1;
    return true;
  }
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    *prefix_length = 2;
    return true;
  }
  return false;
}

// The "#" form: "#" and one or more hexadecimal digits of any number. Sets *fits to false when the
// value does not fit in 32 bits (it is then out of every range).
bool ParseHashForm(std::string_view text, std::uint32_t* value, bool* fits) {
  if (text.size() < 2 || text[0] != '#') return false;
  std::size_t significant = 0;
  const std::optional<std::uint64_t> digits = ReadHexDigits(text.substr(1), &significant);
  if (!digits) return false;
  *fits = significant <= 8;
  *value = static_cast<std::uint32_t>(*digits);
  return true;
}

// The forms nearly every value takes, read in one pass: at most 8 decimal digits, or "$", "0x",
// "0X" or "#" and 1 to 8 hexadecimal digits. Each of them has the same value in the integer form
// as in the "#" form, and none can overflow. Returns nothing for any other text, which the full
// rules then decide on.
std::optional<std::uint32_t> ParseShortNumber(std::string_view text) {
  if (text.empty() || text.size() > 10) return std::nullopt;
  std::size_t at = 0;
  if (text[0] == '$' || text[0] == '#') {
    at = 1;
  } else if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    at = 2;
  }
  const std::size_t digits = text.size() - at;
  if (digits == 0 || digits > 8) return std::nullopt;
  std::uint32_t value = 0;
  if (at == 0) {
    for (const char c : text) {
      const auto digit = static_cast<std::uint32_t>(static_cast<unsigned char>(c) - '0');
      if (digit > 9) return std::nullopt;
      value = value * 10 + digit;
    }
    return value;
  }
  for (; at < text.size(); ++at) {
    const int digit = HexDigitValue(text[at]);
    if (digit < 0) return std::nullopt;
    value = (value << 4) | static_cast<std::uint32_t>(digit);
  }
  return value;
}

}  // namespace

std::optional<std::int64_t> ParseIntegerForm(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  std::size_t prefix_length = 0;
  if (StartsWithHexPrefix(text, &prefix_length)) {
    std::size_t significant = 0;
    const std::optional<std::uint64_t> pattern =
        ReadHexDigits(text.substr(prefix_length), &significant);
    if (!pattern || significant > 16) return std::nullopt;
    // Two's complement throughout: "-$8000000000000000" stays the most negative value.
    return static_cast<std::int64_t>(negative ? 0 - *pattern : *pattern);
  }
  if (text.empty()) return std::nullopt;
  const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
  // magnitude * 10 + digit > limit, without a division for every digit.
  const std::uint64_t limit_tens = limit / 10;
  const std::uint64_t limit_units = limit % 10;
  std::uint64_t magnitude = 0;
  for (const char c : text) {
    if (!IsDecimalDigit(c)) return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (magnitude > limit_tens || (magnitude == limit_tens && digit > limit_units)) {
      return std::nullopt;
    }
    magnitude = magnitude * 10 + digit;
  }
  return static_cast<std::int64_t>(negative ? 0 - magnitude : magnitude);
}

Result<std::uint32_t> ParseNumber(std::string_view text, ValueWidth width) {
  const std::int64_t max = width == ValueWidth::kByte ? 0xFF : 0xFFFF;
  if (const std::optional<std::uint32_t> value = ParseShortNumber(text)) {
    if (*value > max) return FailAtLine(LineErrorCode::kOutOfRange);
    return *value;
  }
  if (const std::optional<std::int64_t> value = ParseIntegerForm(text)) {
    if (*value < 0 || *value > max) return FailAtLine(LineErrorCode::kOutOfRange);
    return static_cast<std::uint32_t>(*value);
  }
  std::uint32_t value = 0;
  bool fits = false;
  if (!ParseHashForm(text, &value, &fits)) return FailAtLine(LineErrorCode::kBadNumber);
  if (!fits || value > max) return FailAtLine(LineErrorCode::kOutOfRange);
  return value;
}

}  // namespace kestrune
