// Numeric values of the script: decimal, "$"/"0x"/"0X" hexadecimal and the "#" form.
#ifndef KESTRUNE_SCRIPT_NUMBER_PARSER_H_
#define KESTRUNE_SCRIPT_NUMBER_PARSER_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/status.h"

namespace kestrune {

// The range of a numeric value.
enum class ValueWidth { kByte, kWord };

// The integer form: an optional sign, then decimal digits whose signed value fits in 64 bits, or
// "$", "0x" or "0X" and at most 16 significant hexadecimal digits read as a 64-bit two's-
// complement pattern (a "-" then negates it). Nothing else may stand in the text.
// Returns nothing when the text is not of this form.
std::optional<std::int64_t> ParseIntegerForm(std::string_view text);

// Converts a value text of either form (the "#" form is tried only when the integer form does not
// fit) and tests it against the width's range. Fails with line error 3 when neither form fits and
// with 6 when the full value lies outside the range, negative values included.
Result<std::uint32_t> ParseNumber(std::string_view text, ValueWidth width);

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

}  // namespace kestrune

#endif  // KESTRUNE_SCRIPT_NUMBER_PARSER_H_
