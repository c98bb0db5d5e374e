#include "script/frame_arithmetic.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <limits>

namespace kestrune {
namespace {

constexpr std::int32_t kMinMinutes = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMaxMinutes = std::numeric_limits<std::int32_t>::max();
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kMaxDouble = std::numeric_limits<double>::max();
constexpr double kMinNormal = std::numeric_limits<double>::min();
constexpr double kMinSubnormal = std::numeric_limits<double>::denorm_min();

struct Case {
  std::int32_t minutes;
  double seconds;
  bool in_range;
  std::uint32_t frames;  // Meaningful when in_range.
};

// The expected counts follow from exact arithmetic with the two roundings to 64 bits and were
// checked against the x87 unit; the notes say what each row is about.
constexpr Case kCases[] = {
    // Plain values; 0.01 s and 0.05 s lie a little above half a frame, which double arithmetic
    // would lose (0 and 2 frames), and 0.03 s a little below (double arithmetic would give 2).
    {0, 0.01, true, 1},
    {0, 0.05, true, 3},
    {0, 0.03, true, 1},
    {0, 0.07, true, 4},
    {0, 0.09, true, 4},
    {3, 25.5, true, 10275},
    {1, 0.0, true, 3000},
    {-1, 90.0, true, 1500},
    {0, 0.004, true, 0},
    // Exact ties at half a frame go to the even count.
    {0, 0.25, true, 12},
    {0, 0.75, true, 38},
    {0, 1.25, true, 62},
    {0, 1.75, true, 88},
    {0, 1310.25, true, 65512},
    {0, 1310.75, false, 0},  // 65537.5 rounds to 65538.
    // Around the last frame, 65535.5.
    {21, 50.7, true, 65535},
    {21, 0x1.95ae147ae147ap+5, true, 65535},  // 50.709999999999994: just below.
    {21, 50.71, false, 0},                    // 65535.500000000000043: just above.
    {0, 0x1.47ad70a3d70a3p+10, true, 65535},  // 1310.7099999999998.
    {0, 1310.71, false, 0},
    {-1, 1370.71, false, 0},
    // The sum is rounded before the product: 1200.25 + 2^-54 ties back to 1200.25, giving 60012.5
    // and then 60012, where exact arithmetic would give 60013. With 19 minutes and 0.29 s the sum
    // ties too, and only rounding it to even gives 57014.
    {20, 0x1.0000000000001p-2, true, 60012},
    {20, 0x1.0000000000003p-2, true, 60013},
    {19, 0.29, true, 57014},
    // 4369 minutes and the double just below 4 s: the sum rounds up to 2^18 s.
    {4369, 0x1.fffffffffffffp+1, false, 0},
    // Negative results: down to half a frame they round to -0, which is 0 frames.
    {0, -0.0, true, 0},
    {0, -0.005, true, 0},
    {1, -60.01, true, 0},    // -0.49999999999990052 frames.
    {3, -180.004, true, 0},  // -0.19999999999953388 frames.
    {0, -0.01, false, 0},    // -0.50000000000000001 frames round to -1.
    {0, -0.25, false, 0},    // -12.5 rounds to -12.
    {-1, 30.0, false, 0},
    // Extreme minutes, alone or cancelled by the seconds.
    {kMinMinutes, 0.0, false, 0},
    {kMaxMinutes, 0.0, false, 0},
    {kMinMinutes, 128849018881.0, true, 50},
    {kMaxMinutes, -128849018810.0, true, 500},
    {kMinMinutes, kMaxDouble, false, 0},
    {kMaxMinutes, -kMaxDouble, false, 0},
    // Huge and tiny seconds.
    {0, kMaxDouble, false, 0},
    {0, -kMaxDouble, false, 0},
    {0, kMinSubnormal, true, 0},
    {0, -kMinNormal, true, 0},
    {0, 1e-300, true, 0},
    {1, -kMinSubnormal, true, 3000},  // 60 s minus the smallest subnormal rounds back to 60 s.
    {kMinMinutes, kMinSubnormal, false, 0},
    // Not finite.
    {0, kInfinity, false, 0},
    {0, -kInfinity, false, 0},
    {kMinMinutes, kInfinity, false, 0},
    {0, kNaN, false, 0},
    {0, -kNaN, false, 0},
};

TEST(FrameArithmeticTest, CountsFramesLikeExtendedArithmetic) {
  constexpr std::uint32_t kUntouched = 0xDEADBEEF;
  for (const Case& c : kCases) {
    char inputs[80];
    std::snprintf(inputs, sizeof inputs, "minutes %d, seconds %a (%.17g)", c.minutes, c.seconds,
                  c.seconds);
    SCOPED_TRACE(inputs);
    std::uint32_t frames = kUntouched;
    EXPECT_EQ(FramesFromMinutesAndSeconds(c.minutes, c.seconds, &frames), c.in_range);
    EXPECT_EQ(frames, c.in_range ? c.frames : kUntouched);
  }
}

}  // namespace
}  // namespace kestrune
