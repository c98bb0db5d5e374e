// Conversion of a "minutes:seconds" time into frames of 1/50 second, with the rounding of 80-bit
// extended arithmetic done in portable integer code, so every platform gives the same frames.
#ifndef KESTRUNE_SCRIPT_FRAME_ARITHMETIC_H_
#define KESTRUNE_SCRIPT_FRAME_ARITHMETIC_H_

#include <cstdint>

namespace kestrune {

// Computes (minutes * 60 + seconds) * 50 where minutes * 60 is exact, the addition and the
// multiplication are each rounded to a 64-bit significand (round to nearest, ties to even, with
// an exponent range wide enough that no double overflows or underflows), and the product is then
// rounded to the nearest integer, ties to even.
// Returns true and stores the count in *frames when that integer lies within 0..65535; returns
// false (leaving *frames alone) when it does not, or when the value is not finite. The range test
// is made on the true result: no wrapped or truncated count ever passes.
bool FramesFromMinutesAndSeconds(std::int32_t minutes, double seconds, std::uint32_t* frames);

}  // namespace kestrune

#endif  // KESTRUNE_SCRIPT_FRAME_ARITHMETIC_H_
