#include "script/number_parser.h"

#include <limits>

#include "script/digits.h"
#include "script/line_errors.h"

namespace kestrune {
namespace {

// The hexadecimal prefixes of the integer form; the "#" form has its own rules.
constexpr HexPrefixes kIntegerPrefixes = {.dollar = true, .zero_x = true};

// The "#" form: "#" and one or more hexadecimal digits of any number. Sets *fits to false when the
// value does not fit in 32 bits (it is then out of every range).
bool ParseHashForm(std::string_view text, std::uint32_t* value, bool* fits) {
  if (HexPrefixLength(text, {.hash = true}) == 0) return false;
  const std::optional<HexDigits> digits = ReadHexDigits(text.substr(1));
  if (!digits) return false;
  *fits = digits->significant <= 8;
  *value = static_cast<std::uint32_t>(digits->value);
  return true;
}

// The forms nearly every value takes, read in one pass: at most 8 decimal digits, or "$", "0x",
// "0X" or "#" and 1 to 8 hexadecimal digits. Each of them has the same value in the integer form
// as in the "#" form, and none can overflow. Returns nothing for any other text, which the full
// rules then decide on.
std::optional<std::uint32_t> ParseShortNumber(std::string_view text) {
  if (text.empty() || text.size() > 10) return std::nullopt;
  const std::size_t at = HexPrefixLength(text, {.dollar = true, .hash = true, .zero_x = true});
  const std::string_view digits = text.substr(at);
  if (digits.size() > 8) return std::nullopt;
  if (at == 0) return ReadShortDecimal(digits);
  const std::optional<HexDigits> value = ReadHexDigits(digits);
  if (!value) return std::nullopt;
  return static_cast<std::uint32_t>(value->value);
}

}  // namespace

std::optional<std::int64_t> ParseIntegerForm(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (const std::size_t prefix = HexPrefixLength(text, kIntegerPrefixes); prefix > 0) {
    const std::optional<HexDigits> digits = ReadHexDigits(text.substr(prefix));
    if (!digits || digits->significant > 16) return std::nullopt;
    // Two's complement throughout: "-$8000000000000000" stays the most negative value.
    return static_cast<std::int64_t>(negative ? 0 - digits->value : digits->value);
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
