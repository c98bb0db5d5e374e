// Bytes of a file shown in a one-line report: what a text says, readable whatever it holds.
#ifndef KESTRUNE_BASE_QUOTED_BYTES_H_
#define KESTRUNE_BASE_QUOTED_BYTES_H_

#include <string>
#include <string_view>

namespace kestrune {

// `bytes` in double quotes, printable ASCII as it is, a quote or backslash after a backslash and
// every other byte as \xNN, so that no report line holds a control byte or a line end.
inline std::string QuoteBytes(std::string_view bytes) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string quoted = "\"";
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted.push_back('\\');
      quoted.push_back(c);
    } else if (byte >= 0x20 && byte < 0x7F) {
      quoted.push_back(c);
    } else {
      quoted.append("\\x");
      quoted.push_back(kDigits[byte >> 4]);
      quoted.push_back(kDigits[byte & 0xF]);
    }
  }
  quoted.push_back('"');
  return quoted;
}

}  // namespace kestrune

#endif  // KESTRUNE_BASE_QUOTED_BYTES_H_
