#include "base/printable.h"

#include <cstdio>

namespace kestrune {

std::string Printable(std::string_view text, std::size_t max_bytes, HighBytes high) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const bool cut = text.size() > max_bytes;
  if (cut) text = text.substr(0, max_bytes);
  std::string shown = "\"";
  shown.reserve(text.size() + 2);
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      shown += '\\';
      shown += c;
    } else if (byte < 0x20 || byte == 0x7F || (byte >= 0x80 && high == HighBytes::kEscaped)) {
      shown += "\\x";
      shown += kDigits[byte >> 4];
      shown += kDigits[byte & 15];
    } else {
      shown += c;
    }
  }
  shown += '"';
  if (cut) shown += "...";
  return shown;
}

std::string HexAddress(std::int64_t address) {
  char text[24];
  std::snprintf(text, sizeof text, "#%04llX", static_cast<unsigned long long>(address));
  return text;
}

}  // namespace kestrune
