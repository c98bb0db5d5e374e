// The notation the three programs share for the values of a script: addresses ("#8000"), times
// of frames ("2:30", "0:07.68") and plain decimal numbers, written as the script language writes
// them, and the clock of frames behind every time. The script language reads these forms back
// (script/number_parser.h, script/time_parser.h); here they are only written, so that every layer
// down to the machine can use them.
#ifndef KESTRUNE_BASE_NOTATION_H_
#define KESTRUNE_BASE_NOTATION_H_

#include <cstdint>
#include <string>

namespace kestrune {

// Frames are interrupts, 50 a second, whatever their length in T-states: the unit of every song
// length, fade and search window.
inline constexpr std::uint32_t kFramesPerSecond = 50;
inline constexpr std::uint32_t kFramesPerMinute = 60 * kFramesPerSecond;

// A count of frames. The format stores lengths in 16 bits; the length search and the options
// count further.
using FrameCount = std::uint32_t;

// "#8000": a 16-bit value, an address, as scripts write it; more digits when it is larger.
std::string HexAddress(std::int64_t address);

// The same appended to `out`, always four digits of the low 16 bits: "#8000".
void AppendHexWord(std::string& out, unsigned value);

// An 8-bit value, two digits: "#0C".
void AppendHexByte(std::string& out, unsigned value);

// `value` in decimal, with a minus sign when negative: a plain number of a script or a report.
void AppendDecimal(std::string& out, std::int64_t value);
std::string DecimalValue(std::int64_t value);

// A song or fade length of `frames` as a script line says it: "minutes:seconds" with two-digit
// seconds and as many decimals as it needs ("0:07.68", "2:30", "0:00.02"), which the script
// reader converts back to exactly `frames`.
std::string TimeValue(std::uint16_t frames);

// Frames as minutes, seconds and hundredths, always with both decimals, as reports line them up:
// 384 gives "0:07.68". Also a time the script reader reads back exactly.
void AppendFrames(std::string& out, std::int64_t frames);

}  // namespace kestrune

#endif  // KESTRUNE_BASE_NOTATION_H_
