// Number and time values on arbitrary text, against references written here from the rules of
// the language (std::from_chars and std::strtod for the digits) and against the x87 80-bit
// arithmetic for the frame count of a time.
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "fuzz_target.h"
#include "script/line_errors.h"
#include "script/number_parser.h"
#include "script/time_parser.h"

namespace {

using kestrune::ValueWidth;

bool AllOf(std::string_view text, int (*accept)(int)) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (!accept(static_cast<unsigned char>(c))) return false;
  }
  return true;
}
int Decimal(int c) { return c >= '0' && c <= '9'; }
int Hex(int c) { return Decimal(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Digits read by from_chars as an unsigned number, or nothing when they do not fit.
template <typename Unsigned = std::uint64_t>
std::optional<Unsigned> FromChars(std::string_view digits, int base) {
  Unsigned value = 0;
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  FUZZ_CHECK(error == std::errc() || error == std::errc::result_out_of_range);
  if (error != std::errc()) return std::nullopt;
  FUZZ_CHECK(end == digits.data() + digits.size());
  return value;
}

// The integer form worked out another way: a sign, then decimal digits within the signed 64-bit
// range, or a hexadecimal prefix and digits within 64 bits, negated in two's complement by "-".
std::optional<std::int64_t> ExpectedIntegerForm(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  std::string_view hex;
  if (text.starts_with('$')) {
    hex = text.substr(1);
  } else if (text.starts_with("0x") || text.starts_with("0X")) {
    hex = text.substr(2);
  } else {
    if (!AllOf(text, Decimal)) return std::nullopt;
    const std::optional<std::uint64_t> magnitude = FromChars(text, 10);
    if (!magnitude || *magnitude > (std::uint64_t{1} << 63) - (negative ? 0 : 1)) {
      return std::nullopt;
    }
    return static_cast<std::int64_t>(negative ? 0 - *magnitude : *magnitude);
  }
  if (!AllOf(hex, Hex)) return std::nullopt;
  const std::optional<std::uint64_t> pattern = FromChars(hex, 16);
  if (!pattern) return std::nullopt;
  return static_cast<std::int64_t>(negative ? 0 - *pattern : *pattern);
}

// A conversion's outcome: the value, or kError + the line error, beyond every value.
constexpr std::int64_t kError = std::int64_t{1} << 32;
std::int64_t Outcome(const kestrune::Result<std::uint32_t>& result) {
  if (result.ok()) return result.value();
  FUZZ_CHECK(result.status().kind() == kestrune::FailureKind::kLine);
  return kError + result.status().code();
}
constexpr std::int64_t kBadNumber = kError + static_cast<int>(kestrune::LineErrorCode::kBadNumber);
constexpr std::int64_t kOutOfRange =
    kError + static_cast<int>(kestrune::LineErrorCode::kOutOfRange);
constexpr std::int64_t kBadTime = kError + static_cast<int>(kestrune::LineErrorCode::kBadTime);

std::int64_t ExpectedNumber(std::string_view text, std::int64_t max) {
  if (const std::optional<std::int64_t> value = ExpectedIntegerForm(text)) {
    return *value >= 0 && *value <= max ? *value : kOutOfRange;
  }
  if (!text.starts_with('#') || !AllOf(text.substr(1), Hex)) return kBadNumber;
  const std::optional<std::uint64_t> value = FromChars(text.substr(1), 16);
  return value && *value <= static_cast<std::uint64_t>(max) ? static_cast<std::int64_t>(*value)
                                                            : kOutOfRange;
}

void CheckNumbers(std::string_view text) {
  FUZZ_CHECK(kestrune::ParseIntegerForm(text) == ExpectedIntegerForm(text));
  FUZZ_CHECK(Outcome(kestrune::ParseNumber(text, ValueWidth::kByte)) == ExpectedNumber(text, 0xFF));
  FUZZ_CHECK(Outcome(kestrune::ParseNumber(text, ValueWidth::kWord)) ==
             ExpectedNumber(text, 0xFFFF));
}

// Seconds in the plain decimal form that from_chars reads too: "-"? digits ("." digits)?
// (("e" | "E") sign? digits)?.
bool IsPlainDecimal(std::string_view text) {
  if (text.starts_with('-')) text.remove_prefix(1);
  const std::size_t exponent = text.find_first_of("eE");
  if (exponent != std::string_view::npos) {
    std::string_view power = text.substr(exponent + 1);
    if (power.starts_with('+') || power.starts_with('-')) power.remove_prefix(1);
    if (!AllOf(power, Decimal)) return false;
    text = text.substr(0, exponent);
  }
  const std::size_t point = text.find('.');
  if (point == std::string_view::npos) return AllOf(text, Decimal);
  return AllOf(text.substr(0, point), Decimal) && AllOf(text.substr(point + 1), Decimal);
}

// The minutes worked out another way: a sign and decimal digits within the signed 32-bit range,
// or "$", "x", "X", "0x" or "0X" and hexadecimal digits within 32 bits, without a sign, read as a
// two's-complement pattern.
std::optional<std::int32_t> ExpectedMinutes(std::string_view text) {
  std::string_view hex;
  if (text.starts_with('$') || text.starts_with('x') || text.starts_with('X')) {
    hex = text.substr(1);
  } else if (text.starts_with("0x") || text.starts_with("0X")) {
    hex = text.substr(2);
  } else {
    bool negative = false;
    if (text.starts_with('+') || text.starts_with('-')) {
      negative = text[0] == '-';
      text.remove_prefix(1);
    }
    if (!AllOf(text, Decimal)) return std::nullopt;
    const std::optional<std::uint64_t> magnitude = FromChars(text, 10);
    if (!magnitude || *magnitude > (std::uint64_t{1} << 31) - (negative ? 0 : 1)) {
      return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(*magnitude)
                                              : static_cast<std::int64_t>(*magnitude));
  }
  if (!AllOf(hex, Hex)) return std::nullopt;
  const std::optional<std::uint32_t> pattern = FromChars<std::uint32_t>(hex, 16);
  if (!pattern) return std::nullopt;
  return static_cast<std::int32_t>(*pattern);
}

// The seconds worked out another way: blanks (' '), a sign, a mantissa of digits with one
// optional point, whose digits may all be absent, and an optional exponent of "e" or "E", a sign
// and at least one digit; the value as strtod reads it in the C locale (correctly rounded, and
// infinite beyond the largest double), 0 when the mantissa has no digit but 0.
std::optional<double> ExpectedSeconds(std::string_view text) {
  while (text.starts_with(' ')) text.remove_prefix(1);
  bool negative = false;
  if (text.starts_with('+') || text.starts_with('-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  std::string_view mantissa = text;
  std::string_view exponent;
  const std::size_t e = text.find_first_of("eE");
  if (e != std::string_view::npos) {
    mantissa = text.substr(0, e);
    exponent = text.substr(e + 1);
    std::string_view power = exponent;
    if (power.starts_with('+') || power.starts_with('-')) power.remove_prefix(1);
    if (!AllOf(power, Decimal)) return std::nullopt;
  }
  const std::size_t point = mantissa.find('.');
  const std::string_view integer = mantissa.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : mantissa.substr(point + 1);
  if ((!integer.empty() && !AllOf(integer, Decimal)) ||
      (!fraction.empty() && !AllOf(fraction, Decimal))) {
    return std::nullopt;
  }
  if (integer.find_first_not_of('0') == std::string_view::npos &&
      fraction.find_first_not_of('0') == std::string_view::npos) {
    return negative ? -0.0 : 0.0;
  }
  std::string plain = "0";
  plain.append(integer).append(".").append(fraction);
  if (!exponent.empty()) plain.append("e").append(exponent);
  const double value = std::strtod(plain.c_str(), nullptr);
  return negative ? -value : value;
}

// Both the same, or both too small for a normal double: strtod keeps a subnormal value, which
// the seconds may read as 0, and either comes to no frame.
bool SameSeconds(std::optional<double> a, std::optional<double> b) {
  if (!a || !b) return a.has_value() == b.has_value();
  return *a == *b || (std::fabs(*a) < DBL_MIN && std::fabs(*b) < DBL_MIN);
}

void CheckTime(std::string_view text) {
  const std::int64_t outcome = Outcome(kestrune::ParseTime(text));
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) {
    FUZZ_CHECK(outcome == ExpectedNumber(text, 0xFFFF));
    return;
  }
  const std::string_view seconds_text = text.substr(colon + 1);
  const std::optional<std::int32_t> minutes = kestrune::ParseMinutes(text.substr(0, colon));
  const std::optional<double> seconds = kestrune::ParseSeconds(seconds_text);
  FUZZ_CHECK(minutes == ExpectedMinutes(text.substr(0, colon)));
  FUZZ_CHECK(SameSeconds(seconds, ExpectedSeconds(seconds_text)));
  if (IsPlainDecimal(seconds_text)) {
    double expected = 0;
    const auto [end, error] =
        std::from_chars(seconds_text.data(), seconds_text.data() + seconds_text.size(), expected);
    if (error == std::errc()) {
      FUZZ_CHECK(end == seconds_text.data() + seconds_text.size());
      FUZZ_CHECK(seconds.has_value() && *seconds == expected);
    }
  }
  if (!minutes || !seconds) {
    FUZZ_CHECK(outcome == kBadTime);
    return;
  }
  FUZZ_CHECK(outcome != kBadTime);
  if constexpr (LDBL_MANT_DIG == 64) {
    const long double total =
        (static_cast<long double>(*minutes) * 60.0L + static_cast<long double>(*seconds)) * 50.0L;
    const long double rounded = std::nearbyintl(total);
    const bool in_range = rounded >= 0.0L && rounded <= 65535.0L;
    FUZZ_CHECK(outcome == (in_range ? static_cast<std::int64_t>(rounded) : kOutOfRange));
  } else {
    FUZZ_CHECK(outcome == kOutOfRange || (outcome >= 0 && outcome <= 0xFFFF));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckNumbers(text);
  CheckTime(text);
  return 0;
}
