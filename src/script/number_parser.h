// Numeric values of the script: decimal, "$"/"0x"/"0X" hexadecimal and the "#" form.
#ifndef KESTRUNE_SCRIPT_NUMBER_PARSER_H_
#define KESTRUNE_SCRIPT_NUMBER_PARSER_H_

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

}  // namespace kestrune

#endif  // KESTRUNE_SCRIPT_NUMBER_PARSER_H_
