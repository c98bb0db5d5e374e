#include "script/frame_arithmetic.h"

#include <bit>
#include <cstdint>
#include <utility>

#include "base/notation.h"

namespace kestrune {
namespace {

// The rounding is that of the x87 80-bit format, done here with integers so that a platform whose
// long double is a plain double (or a 128-bit quad) still counts exactly the same frames.
__extension__ typedef unsigned __int128 Uint128;

constexpr std::uint32_t kMaxFrames = 65535;

// A finite binary value: (-1)^negative * significand * 2^exponent. Exponents are plain ints: no
// value met here comes anywhere near the limits of the 80-bit format, so it never overflows nor
// goes subnormal, and an unbounded exponent models it exactly.
struct Binary {
  bool negative = false;
  std::uint64_t significand = 0;
  int exponent = 0;
};

// Splits a finite double into sign, integer significand and exponent (subnormals included: they
// are exact values like any other). Returns false for infinities and NaNs.
bool DecodeDouble(double value, Binary* out) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const auto biased_exponent = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased_exponent == 0x7FF) return false;
  out->negative = (bits >> 63) != 0;
  if (biased_exponent == 0) {
    out->significand = fraction;
    out->exponent = -1074;
  } else {
    out->significand = fraction | (std::uint64_t{1} << 52);
    out->exponent = biased_exponent - 1075;
  }
  return true;
}

// Position of the highest set bit of a nonzero value.
int TopBit(Uint128 value) {
  const auto high = static_cast<std::uint64_t>(value >> 64);
  if (high != 0) return 127 - std::countl_zero(high);
  return 63 - std::countl_zero(static_cast<std::uint64_t>(value));
}

// value / 2^shift rounded to the nearest integer, ties to even (1 <= shift <= 127).
Uint128 ShiftRightToNearestEven(Uint128 value, int shift) {
  const Uint128 kept = value >> shift;
  const Uint128 rest = value & ((Uint128{1} << shift) - 1);
  const Uint128 half = Uint128{1} << (shift - 1);
  const bool round_up = rest > half || (rest == half && (kept & 1) != 0);
  return kept + (round_up ? 1 : 0);
}

// Rounds magnitude * 2^exponent to a 64-bit significand, to nearest, ties to even. Bit 0 of
// magnitude may hold a "sticky" bit standing for nonzero bits shifted out below it; that is sound
// because it only ever happens when the rounding point lies many bits higher.
Binary RoundTo64Bits(bool negative, Uint128 magnitude, int exponent) {
  Binary result;
  result.negative = negative;
  if (magnitude == 0) return result;
  const int top_bit = TopBit(magnitude);
  if (top_bit <= 63) {
    // Fits as it is; normalise so that bit 63 is set.
    const int shift = 63 - top_bit;
    result.significand = static_cast<std::uint64_t>(magnitude) << shift;
    result.exponent = exponent - shift;
    return result;
  }
  int shift = top_bit - 63;  // 1..64
  Uint128 kept = ShiftRightToNearestEven(magnitude, shift);
  if (kept >> 64 != 0) {  // Rounded up to the next power of two: 2^64 becomes 2^63 * 2.
    kept >>= 1;
    ++shift;
  }
  result.significand = static_cast<std::uint64_t>(kept);
  result.exponent = exponent + shift;
  return result;
}

// Shifts the significand so that bit 63 is set (nonzero values only).
Binary Normalized(Binary value) {
  const int shift = std::countl_zero(value.significand);
  value.significand <<= shift;
  value.exponent -= shift;
  return value;
}

// a + b, rounded once to a 64-bit significand. The operand with the larger exponent goes to bits
// 126..63 of a 128-bit word; the other is shifted right below it, any bits that fall off the end
// being folded into bit 0 ("jamming"). Bits are only lost when the exponents are more than 63
// apart, and then the result keeps its top bit at 125 or above, so the rounding point (bit 62 or
// higher) is far above bit 0 and the jammed bit decides the rounding exactly as the lost bits
// would have: both leave the value strictly between the same two multiples of 2. (With a double
// and minutes * 60 as operands the lost bits can never make a difference, but the jamming keeps
// the addition right for any pair of 64-bit significands.)
Binary AddRounded(Binary a, Binary b) {
  if (a.significand == 0) return RoundTo64Bits(b.negative, b.significand, b.exponent);
  if (b.significand == 0) return RoundTo64Bits(a.negative, a.significand, a.exponent);
  a = Normalized(a);
  b = Normalized(b);
  if (a.exponent < b.exponent) std::swap(a, b);
  const Uint128 high = Uint128{a.significand} << 63;
  const int distance = a.exponent - b.exponent;
  Uint128 low = Uint128{b.significand} << 63;
  if (distance >= 127) {
    low = 1;  // b is nonzero and lies wholly below bit 0.
  } else if (distance > 0) {
    const bool lost = (low & ((Uint128{1} << distance) - 1)) != 0;
    low = (low >> distance) | (lost ? 1 : 0);
  }
  const int exponent = a.exponent - 63;
  if (a.negative == b.negative) return RoundTo64Bits(a.negative, high + low, exponent);
  // Opposite signs: the larger magnitude gives the sign; an exact zero is +0 (round to nearest).
  if (high >= low) return RoundTo64Bits(high == low ? false : a.negative, high - low, exponent);
  return RoundTo64Bits(b.negative, low - high, exponent);
}

// Rounds |value| to the nearest integer, ties to even. Values of 2^63 or more come back as
// UINT64_MAX, which is all the caller needs to know of them.
std::uint64_t NearestIntegerMagnitude(const Binary& value) {
  if (value.significand == 0) return 0;
  if (value.exponent >= 0) return UINT64_MAX;
  const int shift = -value.exponent;
  if (shift > 65) return 0;  // Below 2^-2 (the significand has at most 64 bits).
  // At most 2^63 here, so it fits.
  return static_cast<std::uint64_t>(ShiftRightToNearestEven(value.significand, shift));
}

}  // namespace

bool FramesFromMinutesAndSeconds(std::int32_t minutes, double seconds, std::uint32_t* frames) {
  Binary seconds_value;
  if (!DecodeDouble(seconds, &seconds_value)) return false;

  // minutes * 60 is below 2^37 in magnitude: an exact integer.
  const std::int64_t minute_seconds = std::int64_t{minutes} * 60;
  Binary minutes_value;
  minutes_value.negative = minute_seconds < 0;
  minutes_value.significand = minutes_value.negative
                                  ? std::uint64_t{0} - static_cast<std::uint64_t>(minute_seconds)
                                  : static_cast<std::uint64_t>(minute_seconds);

  const Binary sum = AddRounded(minutes_value, seconds_value);
  // sum * kFramesPerSecond (50) is exact in 128 bits (64 + 6 bits) before its single rounding.
  const Binary product =
      RoundTo64Bits(sum.negative, Uint128{sum.significand} * kFramesPerSecond, sum.exponent);

  const std::uint64_t count = NearestIntegerMagnitude(product);
  // A negative value that rounds to zero is -0, which counts as 0 frames.
  if (product.negative && count != 0) return false;
  if (count > kMaxFrames) return false;
  *frames = static_cast<std::uint32_t>(count);
  return true;
}

}  // namespace kestrune
