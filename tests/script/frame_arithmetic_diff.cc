// Differential check of FramesFromMinutesAndSeconds against the x87 80-bit long double arithmetic
// it reproduces. Usage: frame_arithmetic_diff [count [seed]]. The inputs are a deterministic
// function of count and seed. Exits 0 when every input agrees, 1 on a mismatch, 77 (skipped) when
// long double is not the x87 extended format.
#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "script/frame_arithmetic.h"
#include "support/split_mix64.h"

namespace {

using Random = kestrune::testing::SplitMix64;

// The behaviour being reproduced, in the hardware's 80-bit arithmetic. Kept out of line so the
// compiler cannot fold it with the generated inputs.
[[gnu::noinline]] bool ReferenceFrames(std::int32_t minutes, double seconds,
                                       std::uint32_t* frames) {
  const long double total =
      (static_cast<long double>(minutes) * 60.0L + static_cast<long double>(seconds)) * 50.0L;
  const long double rounded = std::nearbyintl(total);
  if (!(rounded >= 0.0L && rounded <= 65535.0L)) return false;
  *frames = static_cast<std::uint32_t>(rounded);
  return true;
}

double FromBits(std::uint64_t bits) { return std::bit_cast<double>(bits); }

// Moves a finite double by `steps` units in the last place (crossing zero as nextafter does).
double StepUlps(double value, int steps) {
  for (; steps > 0; --steps) value = std::nextafter(value, std::numeric_limits<double>::infinity());
  for (; steps < 0; ++steps)
    value = std::nextafter(value, -std::numeric_limits<double>::infinity());
  return value;
}

std::int32_t RandomMinutes(Random& random) {
  switch (random.Next() % 4) {
    case 0:
      return static_cast<std::int32_t>(static_cast<std::uint32_t>(random.Next()));
    case 1:
      return static_cast<std::int32_t>(random.Between(-5, 30));
    case 2:
      return 0;
    default:
      return static_cast<std::int32_t>(random.Between(0, 21));
  }
}

// A frame count to aim at: mostly within or just around 0..65535, sometimes far beyond or below.
std::int64_t RandomFrameTarget(Random& random) {
  switch (random.Next() % 8) {
    case 0:
      return random.Between(-70000, -1);
    case 1:
      return random.Between(65500, 65600);
    case 2:
      return random.Between(0, 100);
    case 3:
      return random.Between(-(std::int64_t{1} << 40), std::int64_t{1} << 40);
    default:
      return random.Between(0, 70000);
  }
}

// A short decimal text such as "0.01", "-50.71" or "1310.7", read as std::from_chars does.
double RandomDecimal(Random& random) {
  std::string text;
  if (random.Next() % 4 == 0) text += '-';
  const std::int64_t whole_limit[] = {0, 9, 99, 1400, 99999, 999999999999};
  text += std::to_string(random.Between(0, whole_limit[random.Next() % 6]));
  const int digits = static_cast<int>(random.Next() % 7);
  if (digits > 0) {
    text += '.';
    for (int i = 0; i < digits; ++i) text += static_cast<char>('0' + random.Next() % 10);
  }
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

struct Input {
  std::int32_t minutes;
  double seconds;
};

Input RandomInput(Random& random) {
  Input input{RandomMinutes(random), 0.0};
  const int small_steps = static_cast<int>(random.Between(-4, 4));
  switch (random.Next() % 10) {
    case 0:  // Any bit pattern at all, NaNs and infinities included.
      input.seconds = FromBits(random.Next());
      break;
    case 1: {  // Next to a whole frame or half a frame, after adding the minutes.
      const std::int64_t target = RandomFrameTarget(random);
      const double total =
          random.Coin() ? static_cast<double>(target) / 50.0 : (2.0 * target + 1.0) / 100.0;
      if (input.minutes < -100000 || input.minutes > 100000) input.minutes = 0;
      input.seconds = StepUlps(total - 60.0 * input.minutes, small_steps);
      break;
    }
    case 2:
      input.seconds = RandomDecimal(random);
      break;
    case 3:  // Subnormal, either sign.
      input.seconds = FromBits((random.Next() & 0x800FFFFFFFFFFFFFull));
      break;
    case 4: {  // Huge, infinite or NaN.
      const std::uint64_t exponent = static_cast<std::uint64_t>(random.Between(0x7E0, 0x7FF));
      input.seconds = FromBits((random.Next() & 0x800FFFFFFFFFFFFFull) | (exponent << 52));
      if (random.Next() % 16 == 0) input.seconds = random.Coin() ? DBL_MAX : -DBL_MAX;
      break;
    }
    case 5: {  // Any finite magnitude, uniformly over the exponents.
      const std::uint64_t exponent = static_cast<std::uint64_t>(random.Between(0, 0x7FE));
      input.seconds = FromBits((random.Next() & 0x800FFFFFFFFFFFFFull) | (exponent << 52));
      break;
    }
    case 6: {  // Negative, in the range where results are near zero frames.
      const double unit = static_cast<double>(random.Next() >> 11) * 0x1p-53;
      input.seconds = -unit * (random.Coin() ? 0.05 : 2000.0);
      break;
    }
    case 7: {  // Many minutes and a few seconds, so that the sum loses the last bits of the
               // seconds: quarter seconds (ties of whole frames) or near a frame, a few ulps away.
      input.minutes = static_cast<std::int32_t>(random.Between(0, 21));
      const std::int64_t small = random.Between(0, 240);
      const double near =
          random.Coin() ? static_cast<double>(small) * 0.25 : static_cast<double>(small) / 50.0;
      input.seconds = StepUlps(near, static_cast<int>(random.Between(-8, 8)));
      break;
    }
    case 8: {  // A sum just around a power of two, where rounding it carries into a new bit (2^36
               // seconds is as far as an int32 count of minutes reaches).
      const int power = static_cast<int>(random.Between(-8, 36));
      const double target = std::ldexp(random.Coin() ? 1.0 : -1.0, power);
      input.minutes = static_cast<std::int32_t>(std::nearbyint(target / 60.0));
      input.seconds = StepUlps(target - 60.0 * input.minutes, small_steps);
      break;
    }
    default: {  // Any minutes, cancelled by the seconds down to a small remainder (or a tiny one).
      input.minutes = static_cast<std::int32_t>(static_cast<std::uint32_t>(random.Next()));
      const double rest = random.Coin() ? static_cast<double>(RandomFrameTarget(random)) / 50.0
                                        : std::ldexp(static_cast<double>(random.Next() >> 11),
                                                     static_cast<int>(random.Between(-1130, -40)));
      input.seconds = StepUlps(rest - 60.0 * input.minutes, small_steps);
      break;
    }
  }
  return input;
}

void PrintResult(bool in_range, std::uint32_t frames) {
  if (in_range) {
    std::printf("%u frames", frames);
  } else {
    std::printf("out of range");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (LDBL_MANT_DIG != 64) {
    std::printf("frame arithmetic: skipped, long double is not the x87 extended format\n");
    return 77;
  }
#if defined(__x86_64__) || defined(__i386__)
  // The reference is only meaningful in extended precision (the default on x86-64 Linux).
  std::uint16_t control_word = 0;
  __asm__ volatile("fnstcw %0" : "=m"(control_word));
  if (((control_word >> 8) & 3) != 3) {
    std::printf("frame arithmetic: the x87 unit is not set to 64-bit precision\n");
    return 1;
  }
#endif
  const std::uint64_t count = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 10000000;
  const std::uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 20240601;

  Random random(seed);
  std::uint64_t mismatches = 0;
  for (std::uint64_t i = 0; i < count; ++i) {
    const Input input = RandomInput(random);
    std::uint32_t expected = 0xDEADBEEF;
    std::uint32_t actual = 0xDEADBEEF;
    const bool expected_in_range = ReferenceFrames(input.minutes, input.seconds, &expected);
    const bool actual_in_range =
        kestrune::FramesFromMinutesAndSeconds(input.minutes, input.seconds, &actual);
    if (expected_in_range == actual_in_range && expected == actual) continue;
    if (++mismatches <= 10) {
      std::printf("mismatch: minutes %d, seconds %a (%.17g): x87 ", input.minutes, input.seconds,
                  input.seconds);
      PrintResult(expected_in_range, expected);
      std::printf(", computed ");
      PrintResult(actual_in_range, actual);
      std::printf("\n");
    }
  }
  std::printf("frame arithmetic: %llu inputs, %llu mismatches\n",
              static_cast<unsigned long long>(count), static_cast<unsigned long long>(mismatches));
  return mismatches == 0 ? 0 : 1;
}
