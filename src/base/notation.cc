#include "base/notation.h"

#include <cstdio>

namespace kestrune {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

}  // namespace

std::string HexAddress(std::int64_t address) {
  if (address >= 0 && address <= 0xFFFF) {  // the common case, without the formatting of printf
    std::string text;
    AppendHexWord(text, static_cast<unsigned>(address));
    return text;
  }
  char text[24];
  std::snprintf(text, sizeof text, "#%04llX", static_cast<unsigned long long>(address));
  return text;
}

void AppendHexWord(std::string& out, unsigned value) {
  const char text[5] = {'#', kHexDigits[(value >> 12) & 15], kHexDigits[(value >> 8) & 15],
                        kHexDigits[(value >> 4) & 15], kHexDigits[value & 15]};
  out.append(text, sizeof text);
}

void AppendHexByte(std::string& out, unsigned value) {
  const char text[3] = {'#', kHexDigits[(value >> 4) & 15], kHexDigits[value & 15]};
  out.append(text, sizeof text);
}

void AppendDecimal(std::string& out, std::int64_t value) {
  char digits[24];
  char* end = digits + sizeof digits;
  char* at = end;
  // Through the unsigned value, so that the most negative number needs no special case.
  std::uint64_t magnitude =
      value < 0 ? ~static_cast<std::uint64_t>(value) + 1 : static_cast<std::uint64_t>(value);
  do {
    *--at = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) *--at = '-';
  out.append(at, static_cast<std::size_t>(end - at));
}

std::string DecimalValue(std::int64_t value) {
  std::string text;
  AppendDecimal(text, value);
  return text;
}

std::string TimeValue(std::uint16_t frames) {
  // Always exact: a frame is 0.02 s, so the seconds of any count of frames have at most two
  // decimals, whole hundredths that the script reader turns back into that very count
  // (NotationTest.EveryTimeComesBackExactly reads back all 65536). A trailing zero is left off.
  std::string value;
  AppendFrames(value, frames);  // "m:ss.hh", and hundredths are even: never ".0" then a digit
  if (value.ends_with(".00")) {
    value.resize(value.size() - 3);
  } else if (value.back() == '0') {
    value.pop_back();
  }
  return value;
}

void AppendFrames(std::string& out, std::int64_t frames) {
  constexpr std::int64_t kPerSecond = kFramesPerSecond;
  constexpr std::int64_t kPerMinute = kFramesPerMinute;
  AppendDecimal(out, frames / kPerMinute);
  const std::int64_t rest = frames % kPerMinute;
  const std::int64_t seconds = rest / kPerSecond;
  const std::int64_t hundredths = rest % kPerSecond * 2;
  const char text[6] = {
      ':', static_cast<char>('0' + seconds / 10),    static_cast<char>('0' + seconds % 10),
      '.', static_cast<char>('0' + hundredths / 10), static_cast<char>('0' + hundredths % 10)};
  out.append(text, sizeof text);
}

}  // namespace kestrune
