#include "base/escape.h"

#include <cstring>

namespace kestrune {
namespace {

// The length of the well-formed UTF-8 sequence at the start of `text` that encodes a character
// a terminal shows as text; 0 for any other byte or sequence: C1 controls (U+0080 to U+009F),
// the line and paragraph separators and the marks that embed, override or isolate a direction
// (U+2028 to U+202E, U+2066 to U+2069).
std::size_t ShownCharacterLength(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  unsigned char low = 0x80;  // the range of the second byte, narrower after some leads
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    if (lead == 0xC2) low = 0xA0;  // C2 80 to C2 9F: the C1 controls
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong form
    if (lead == 0xED) high = 0x9F;  // no surrogate
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // up to U+10FFFF
  } else {
    return 0;
  }
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  if (lead == 0xE2 && ((byte(1) == 0x80 && byte(2) >= 0xA8 && byte(2) <= 0xAE) ||
                       (byte(1) == 0x81 && byte(2) >= 0xA6 && byte(2) <= 0xA9))) {
    return 0;
  }
  return length;
}

}  // namespace

void AppendEscaped(std::string& out, std::string_view bytes, const EscapePolicy& policy) {
  // The length first, so that the output grows once; a text of bytes that all stand as they are
  // (the common case) is copied whole.
  std::size_t length = 0;
  std::size_t changed = 0;
  for (const char c : bytes) {
    const std::size_t one = policy.Length(static_cast<unsigned char>(c));
    length += one;
    changed |= one ^ 1;
  }
  if (changed == 0) {
    out.append(bytes);
    return;
  }
  // Every byte's text is written whole and the output advanced by its length: no branch on
  // the form, so a text with many escapes costs little more than a plain one.
  const std::size_t start = out.size();
  out.resize(start + length + EscapePolicy::kMaxLength);
  char* at = out.data() + start;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    std::memcpy(at, policy.Text(byte), EscapePolicy::kMaxLength);
    at += policy.Length(byte);
  }
  out.resize(start + length);
}

bool ShownAsText(std::string_view name) {
  if (!name.empty() && name.front() == '"') return false;
  for (std::size_t at = 0; at < name.size();) {
    const auto byte = static_cast<unsigned char>(name[at]);
    if (byte >= 0x20 && byte < 0x7F) {
      ++at;
      continue;
    }
    const std::size_t length = ShownCharacterLength(name.substr(at));
    if (length == 0) return false;
    at += length;
  }
  return true;
}

}  // namespace kestrune
