#include "check/report/append_format.h"

#include <cmath>
#include <cstdio>

namespace kestrune::check {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool Printable(unsigned char c) { return c >= 0x20 && c < 0x7F; }

// How a byte stands in a quoted text (kQuoted), a message (kMessage), a line of another
// program's report (kLine) or a JSON string (kJson): as it is, after a backslash, or as a
// hexadecimal escape of its code.
enum class Style { kMessage, kLine, kQuoted, kJson };

template <Style kStyle>
std::size_t EscapedLength(unsigned char byte) {
  if ((kStyle == Style::kQuoted || kStyle == Style::kJson) && (byte == '"' || byte == '\\')) {
    return 2;
  }
  if (Printable(byte) || (kStyle == Style::kLine && byte >= 0x80)) return 1;
  return kStyle == Style::kJson ? 6 : 4;
}

// Appends `bytes` escaped in `kStyle`: the length counted first, so that the output grows once.
template <Style kStyle>
void AppendEscaped(std::string& out, std::string_view bytes) {
  std::size_t length = 0;
  for (const char c : bytes) length += EscapedLength<kStyle>(static_cast<unsigned char>(c));
  const std::size_t start = out.size();
  out.resize(start + length);
  char* at = out.data() + start;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    switch (EscapedLength<kStyle>(byte)) {
      case 1:
        *at++ = c;
        break;
      case 2:
        *at++ = '\\';
        *at++ = c;
        break;
      default:
        *at++ = '\\';
        if (kStyle == Style::kJson) {
          *at++ = 'u';
          *at++ = '0';
          *at++ = '0';
        } else {
          *at++ = 'x';
        }
        *at++ = kHexDigits[byte >> 4];
        *at++ = kHexDigits[byte & 15];
        break;
    }
  }
}

}  // namespace

void AppendGrouped(std::string& out, std::uint64_t value) {
  char digits[32];
  char* end = digits + sizeof digits;
  char* at = end;
  int count = 0;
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
  AppendEscaped<Style::kMessage>(out, bytes);
}

void AppendOneLine(std::string& out, std::string_view bytes) {
  const std::size_t end = bytes.find_last_not_of("\r\n ");
  bytes = bytes.substr(0, end == std::string_view::npos ? 0 : end + 1);
  std::string line(bytes);
  for (char& c : line) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  AppendPrintable(out, line);
}

void AppendWithoutControls(std::string& out, std::string_view bytes) {
  AppendEscaped<Style::kLine>(out, bytes);
}

void AppendQuotedText(std::string& out, std::string_view bytes) {
  out += '"';
  AppendEscaped<Style::kQuoted>(out, bytes);
  out += '"';
}

void AppendJsonString(std::string& out, std::string_view bytes) {
  out += '"';
  AppendEscaped<Style::kJson>(out, bytes);
  out += '"';
}

void AppendJsonEscaped(std::string& out, std::string_view bytes) {
  AppendEscaped<Style::kJson>(out, bytes);
}

}  // namespace kestrune::check
