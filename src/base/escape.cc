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

// Whether the eight bytes at `bytes` all lie in 0x20 to 0x7E: no byte below 0x20 and none
// above 0x7E, each test exact for every byte below 0x80 and a byte from 0x80 up failing both.
bool AllPrintableAscii(const char* bytes) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHighs = 0x8080808080808080;
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  const std::uint64_t below_space = (word - kOnes * 0x20) & ~word;
  const std::uint64_t above_tilde = (word + kOnes * (0x7F - 0x7E)) | word;
  return ((below_space | above_tilde) & kHighs) == 0;
}

// Whether the eight bytes at `bytes` are all plain: printable ASCII but the quote and the
// backslash.
bool AllPlain(const char* bytes) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHighs = 0x8080808080808080;
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  const auto has_zero = [&](std::uint64_t v) { return (v - kOnes) & ~v; };
  return AllPrintableAscii(bytes) &&
         ((has_zero(word ^ (kOnes * '"')) | has_zero(word ^ (kOnes * '\\'))) & kHighs) == 0;
}

}  // namespace

void AppendEscaped(std::string& out, std::string_view bytes, const EscapePolicy& policy) {
  const char* const text = bytes.data();
  const std::size_t size = bytes.size();
  // Eight bytes at a time where all eight are plain, which every output writes as they are.
  const bool words = policy.PlainAsIs();
  // The length first, so that the output grows once; a text of bytes that all stand as they are
  // (the common case) is copied whole.
  std::size_t length = 0;
  std::size_t changed = 0;
  std::size_t at = 0;
  const auto count = [&](std::size_t end) {
    for (; at < end; ++at) {
      const std::size_t one = policy.Length(static_cast<unsigned char>(text[at]));
      length += one;
      changed |= one ^ 1;
    }
  };
  for (; at + 8 <= size;) {
    if (words && AllPlain(text + at)) {
      length += 8;
      at += 8;
    } else {
      count(at + 8);
    }
  }
  count(size);
  if (changed == 0) {
    out.append(bytes);
    return;
  }
  // Every byte's text is written whole and the output advanced by its length: no branch on
  // the form, so a text with many escapes costs little more than a plain one.
  const std::size_t start = out.size();
  out.resize(start + length + EscapePolicy::kMaxLength);
  char* to = out.data() + start;
  const auto write = [&](std::size_t end) {
    for (; at < end; ++at) {
      const auto byte = static_cast<unsigned char>(text[at]);
      std::memcpy(to, policy.Text(byte), EscapePolicy::kMaxLength);
      to += policy.Length(byte);
    }
  };
  at = 0;
  for (; at + 8 <= size;) {
    if (words && AllPlain(text + at)) {
      std::memcpy(to, text + at, 8);
      to += 8;
      at += 8;
    } else {
      write(at + 8);
    }
  }
  write(size);
  out.resize(start + length);
}

bool ShownAsText(std::string_view name) {
  if (!name.empty() && name.front() == '"') return false;
  for (std::size_t at = 0; at < name.size();) {
    // Eight bytes at a time while they are all printable ASCII, as most of a name is.
    while (at + 8 <= name.size() && AllPrintableAscii(name.data() + at)) at += 8;
    if (at == name.size()) break;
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
