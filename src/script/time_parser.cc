#include "script/time_parser.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <string>

#include "script/digits.h"
#include "script/frame_arithmetic.h"
#include "script/line_errors.h"
#include "script/number_parser.h"

namespace kestrune {
namespace {

std::size_t SkipDigits(std::string_view text, std::size_t at) {
  while (at < text.size() && IsDecimalDigit(text[at])) ++at;
  return at;
}

// The power of ten of the leading significant digit, plus one, saturated far beyond the range
// of a double. REQUIRES: some digit of `integer` or `fraction` is not 0.
std::int64_t DecimalMagnitude(std::string_view integer, std::string_view fraction,
                              std::string_view exponent) {
  constexpr std::int64_t kSaturation = std::int64_t{1} << 40;
  const std::size_t first_significant = integer.find_first_not_of('0');
  std::int64_t magnitude = first_significant != std::string_view::npos
                               ? static_cast<std::int64_t>(integer.size() - first_significant)
                               : -static_cast<std::int64_t>(fraction.find_first_not_of('0'));
  bool negative = false;
  if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
    negative = exponent[0] == '-';
    exponent.remove_prefix(1);
  }
  std::int64_t power = 0;
  for (const char c : exponent) power = std::min(power * 10 + (c - '0'), kSaturation);
  magnitude += negative ? -power : power;
  return magnitude;
}

// Digits with at most one point among them and at most 15 digits in all: the digits read as an
// integer, which a double holds exactly, over a power of ten that a double holds exactly too.
// That one division is correctly rounded, so it gives the double the full conversion gives.
std::optional<double> ParsePlainSeconds(std::string_view text) {
  constexpr std::array<double, 16> kPowersOfTen = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  if (text.size() > kPowersOfTen.size()) return std::nullopt;
  std::uint64_t digits = 0;
  std::size_t count = 0;
  std::size_t point = text.size();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto digit = static_cast<std::uint64_t>(static_cast<unsigned char>(text[i]) - '0');
    if (digit <= 9) {
      digits = digits * 10 + digit;
      ++count;
    } else if (text[i] == '.' && point == text.size()) {
      point = i;
    } else {
      return std::nullopt;
    }
  }
  if (count == 0 || count >= kPowersOfTen.size()) return std::nullopt;
  const std::size_t fraction_digits = point == text.size() ? 0 : text.size() - point - 1;
  return static_cast<double>(digits) / kPowersOfTen[fraction_digits];
}

}  // namespace

std::optional<std::int32_t> ParseMinutes(std::string_view text) {
  // Decimal digits alone, at most 9 of them: the minutes nearly every time has.
  if (text.size() <= 9) {
    if (const std::optional<std::uint32_t> plain = ReadShortDecimal(text)) {
      return static_cast<std::int32_t>(*plain);
    }
  }
  // Unlike numbers, minutes also take a bare "x" or "X".
  constexpr HexPrefixes kMinutesPrefixes = {.dollar = true, .zero_x = true, .bare_x = true};
  if (const std::size_t prefix = HexPrefixLength(text, kMinutesPrefixes); prefix > 0) {
    const std::optional<HexDigits> digits = ReadHexDigits(text.substr(prefix));
    if (!digits || digits->significant > 8) return std::nullopt;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(digits->value));
  }
  const std::optional<std::int64_t> value = ParseIntegerForm(text);
  // Only the decimal integer form is left here: a "$" or "0x" text was handled above, and a sign
  // before a hexadecimal prefix is not allowed in minutes.
  const bool decimal = text.find_first_of("$xX") == std::string_view::npos;
  if (!value || !decimal || *value < std::numeric_limits<std::int32_t>::min() ||
      *value > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(*value);
}

std::optional<double> ParseSeconds(std::string_view text) {
  if (const std::optional<double> plain = ParsePlainSeconds(text)) return plain;
  std::size_t at = text.find_first_not_of(' ');
  if (at == std::string_view::npos) return std::nullopt;
  bool negative = false;
  if (text[at] == '+' || text[at] == '-') negative = text[at++] == '-';
  if (at == text.size()) return std::nullopt;

  const std::size_t integer_begin = at;
  at = SkipDigits(text, at);
  const std::string_view integer = text.substr(integer_begin, at - integer_begin);
  std::string_view fraction;
  if (at < text.size() && text[at] == '.') {
    const std::size_t fraction_begin = ++at;
    at = SkipDigits(text, at);
    fraction = text.substr(fraction_begin, at - fraction_begin);
  }
  std::string_view exponent;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    const std::size_t exponent_begin = ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    const std::size_t digits_begin = at;
    at = SkipDigits(text, at);
    if (at == digits_begin) return std::nullopt;
    exponent = text.substr(exponent_begin, at - exponent_begin);
  }
  if (at != text.size()) return std::nullopt;

  const double zero = negative ? -0.0 : 0.0;
  if (integer.find_first_not_of('0') == std::string_view::npos &&
      fraction.find_first_not_of('0') == std::string_view::npos) {
    return zero;  // no digit or only zeros: the exponent cannot change that
  }
  // from_chars takes neither a "+" nor an empty integer part, so hand it a plain form.
  std::string plain;
  plain.reserve(integer.size() + fraction.size() + exponent.size() + 4);
  plain.append(integer.empty() ? std::string_view("0") : integer);
  if (!fraction.empty()) plain.append(".").append(fraction);
  if (!exponent.empty()) plain.append("e").append(exponent);
  double value = 0;
  const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  if (error == std::errc::result_out_of_range) {
    // Too large or too small for a double. A value as large as that is out of every frame range,
    // and one as small rounds to no frame.
    value = DecimalMagnitude(integer, fraction, exponent) > 0
                ? std::numeric_limits<double>::infinity()
                : 0.0;
  } else if (error != std::errc() || end != plain.data() + plain.size()) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

Result<std::uint32_t> ParseTime(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return ParseNumber(text, ValueWidth::kWord);
  if (colon == 0 || colon + 1 == text.size()) return FailAtLine(LineErrorCode::kBadTime);
  const std::optional<std::int32_t> minutes = ParseMinutes(text.substr(0, colon));
  if (!minutes) return FailAtLine(LineErrorCode::kBadTime);
  const std::optional<double> seconds = ParseSeconds(text.substr(colon + 1));
  if (!seconds) return FailAtLine(LineErrorCode::kBadTime);
  std::uint32_t frames = 0;
  if (!FramesFromMinutesAndSeconds(*minutes, *seconds, &frames)) {
    return FailAtLine(LineErrorCode::kOutOfRange);
  }
  return frames;
}

}  // namespace kestrune
