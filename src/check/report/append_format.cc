/*
 * Formats numbers and texts straight onto the end of a caller's string. Numbers are built in small
 * stack buffers, while the escaping functions differ mainly in the mode they hand to
 * AppendEscaped.
 */
#include "check/report/append_format.h"

#include <cmath>
#include <cstdio>

#include "base/escape.h"

namespace kestrune::check {

void AppendGrouped(std::string& out, std::uint64_t value) {
  char digits[32];
  char* end = digits + sizeof digits;
  char* at = end;
  int count = 0;
  // The digits come out lowest first, so the buffer is filled from its end: 1234 gives 4, 3, 2,
  // then a comma and 1. The largest value takes 20 digits and 6 commas, which fit in 32
  // characters. Testing at the end lets zero write its one digit.
  do {
    if (count > 0 && count % 3 == 0) *--at = ',';
    *--at = static_cast<char>('0' + value % 10);
    value /= 10;
    ++count;
  } while (value != 0);
  out.append(at, static_cast<std::size_t>(end - at));
}

void AppendFixed(std::string& out, double value, int decimals) {
  if (std::isinf(value)) {
    out += value < 0 ? "-inf" : "inf";
    return;
  }
  char text[64];
  const int length = std::snprintf(text, sizeof text, "%.*f", decimals, value);
  if (length > 0) out.append(text, static_cast<std::size_t>(length));
}

void AppendPadded(std::string& out, std::string_view text, std::size_t width) {
  out += text;
  if (text.size() < width) out.append(width - text.size(), ' ');
}

void AppendPrintable(std::string& out, std::string_view bytes) {
  AppendEscaped(out, bytes, kTerminalMessage);
}

void AppendOneLine(std::string& out, std::string_view bytes) {
  const std::size_t end = bytes.find_last_not_of("\r\n ");
  // A text of nothing but blanks and line ends gives npos here and becomes empty.
  bytes = bytes.substr(0, end == std::string_view::npos ? 0 : end + 1);
  std::string line(bytes);
  // Must come before the escaping, which would turn the line ends into \xHH. "a\r\nb\n" gives a,
  // two blanks and b.
  for (char& c : line) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  AppendPrintable(out, line);
}

void AppendWithoutControls(std::string& out, std::string_view bytes) {
  AppendEscaped(out, bytes, kTerminalLine);
}

void AppendQuotedText(std::string& out, std::string_view bytes) {
  out += '"';
  AppendEscaped(out, bytes, kTerminalQuoted);
  out += '"';
}

void AppendJsonString(std::string& out, std::string_view bytes) {
  out += '"';
  AppendEscaped(out, bytes, kJsonString);
  out += '"';
}

void AppendJsonEscaped(std::string& out, std::string_view bytes) {
  AppendEscaped(out, bytes, kJsonString);
}

}  // namespace kestrune::check
