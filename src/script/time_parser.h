// Time values of the script: a frame count, or "minutes:seconds".
#ifndef KESTRUNE_SCRIPT_TIME_PARSER_H_
#define KESTRUNE_SCRIPT_TIME_PARSER_H_

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/status.h"

namespace kestrune {

// The minutes of a time: an optional sign and decimal digits within the signed 32-bit range, or
// "$", "x", "X", "0x" or "0X" and one to eight significant hexadecimal digits without a sign,
// read as a 32-bit two's-complement pattern. Returns nothing for any other text.
std::optional<std::int32_t> ParseMinutes(std::string_view text);

// The seconds of a time: space characters, an optional sign, then digits with an optional "."
// and fraction and an optional exponent; the mantissa's digits may all be absent (it then counts
// as 0). Returns the nearest double, or nothing when the text breaks that grammar. Independent of
// the locale.
std::optional<double> ParseSeconds(std::string_view text);

// Converts a time value into frames of 1/50 s. Without ":" the text is a frame count read as a
// 16-bit number (line errors 3 and 6); with ":" a malformed time gives line error 7 and a count
// outside 0..65535 gives 6.
Result<std::uint32_t> ParseTime(std::string_view text);

}  // namespace kestrune

#endif  // KESTRUNE_SCRIPT_TIME_PARSER_H_
