#include "base/printable.h"

namespace kestrune {

std::string Printable(std::string_view text, std::size_t max_bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const bool cut = text.size() > max_bytes;
  if (cut) text = text.substr(0, max_bytes);
  std::string shown = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\t':
        shown += "\\t";
        break;
      case '\n':
        shown += "\\n";
        break;
      case '\r':
        shown += "\\r";
        break;
      case '"':
        shown += "\\\"";
        break;
      case '\\':
        shown += "\\\\";
        break;
      default:
        if (byte < 32 || byte == 127) {
          shown += "\\x";
          shown += kDigits[byte >> 4];
          shown += kDigits[byte & 15];
        } else {
          shown += c;
        }
    }
  }
  shown += '"';
  if (cut) shown += "...";
  return shown;
}

}  // namespace kestrune
