// Texts made safe for one output: a table per output says how each byte stands in it (as it is,
// after a backslash, as a hexadecimal escape, or left out), and one loop writes them all.
#ifndef KESTRUNE_BASE_ESCAPE_H_
#define KESTRUNE_BASE_ESCAPE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kestrune {

// How a byte stands in an output. Each form has its own length, so the table holds the lengths.
enum class ByteForm : std::uint8_t {
  kDropped = 0,      // left out: no form of the output can hold it
  kAsIs = 1,         // the byte itself
  kBackslashed = 2,  // a backslash and the byte: \" and \\ .
  kHex = 4,          // \xHH, upper-case digits
  kCodePoint = 6,    // \u00HH: the code point of the byte's value, as JSON writes it
};

class EscapePolicy {
 public:
  // Every byte as is, then `quote_form` for the quote and the backslash, `control_form` for the
  // bytes below 32 and 127, `high_form` for the bytes from 128 up.
  constexpr EscapePolicy(ByteForm quote_form, ByteForm control_form, ByteForm high_form) {
    for (std::size_t byte = 0; byte < 256; ++byte) {
      ByteForm form = ByteForm::kAsIs;
      if (byte < 0x20 || byte == 0x7F) form = control_form;
      if (byte >= 0x80) form = high_form;
      if (byte == '"' || byte == '\\') form = quote_form;
      Set(static_cast<unsigned char>(byte), form);
    }
  }
  // The same with `byte` in `form`.
  constexpr EscapePolicy With(unsigned char byte, ByteForm form) const {
    EscapePolicy policy = *this;
    policy.Set(byte, form);
    return policy;
  }

  constexpr ByteForm Form(unsigned char byte) const { return ByteForm{lengths_[byte]}; }
  constexpr std::size_t Length(unsigned char byte) const { return lengths_[byte]; }
  // The bytes `byte` stands as, padded to kMaxLength: written whole, then counted by Length.
  static constexpr std::size_t kMaxLength = 8;
  constexpr const char* Text(unsigned char byte) const { return texts_[byte].data(); }
  // Whether every plain byte (printable ASCII but the quote and the backslash) stands as it is.
  constexpr bool PlainAsIs() const { return plain_as_is_; }

 private:
  constexpr void Set(unsigned char byte, ByteForm form) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    const char hex[2] = {kDigits[byte >> 4], kDigits[byte & 15]};
    std::array<char, kMaxLength> text{};
    switch (form) {
      case ByteForm::kDropped:
        break;
      case ByteForm::kAsIs:
        text = {static_cast<char>(byte)};
        break;
      case ByteForm::kBackslashed:
        text = {'\\', static_cast<char>(byte)};
        break;
      case ByteForm::kHex:
        text = {'\\', 'x', hex[0], hex[1]};
        break;
      case ByteForm::kCodePoint:
        text = {'\\', 'u', '0', '0', hex[0], hex[1]};
        break;
    }
    lengths_[byte] = static_cast<std::uint8_t>(form);
    texts_[byte] = text;
    const bool plain = byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\';
    if (plain && form != ByteForm::kAsIs) plain_as_is_ = false;
  }

  std::array<std::uint8_t, 256> lengths_{};
  std::array<std::array<char, kMaxLength>, 256> texts_{};
  bool plain_as_is_ = true;
};

// A value of a description script: the script has no escapes, and a CR or a byte 26 would end
// the line or the script, so those two are left out and every other byte is written as it is.
inline constexpr EscapePolicy kScriptValueBytes =
    EscapePolicy(ByteForm::kAsIs, ByteForm::kAsIs, ByteForm::kAsIs)
        .With('\r', ByteForm::kDropped)
        .With(26, ByteForm::kDropped);

// A text between double quotes on a terminal: printable ASCII as it is, the quote and the
// backslash after a backslash, every other byte \xHH. Nothing is lost, nothing is a control.
inline constexpr EscapePolicy kTerminalQuoted =
    EscapePolicy(ByteForm::kBackslashed, ByteForm::kHex, ByteForm::kHex);

// The same with the bytes from 128 up as they are: a terminal that reads UTF-8 or Latin-1 shows
// them as the characters they are.
inline constexpr EscapePolicy kTerminalQuotedHighAsIs =
    EscapePolicy(ByteForm::kBackslashed, ByteForm::kHex, ByteForm::kAsIs);

// A message on a terminal, not quoted: printable ASCII as it is, quote and backslash included,
// every other byte \xHH.
inline constexpr EscapePolicy kTerminalMessage =
    EscapePolicy(ByteForm::kAsIs, ByteForm::kHex, ByteForm::kHex);

// A line of another program's report: only the controls \xHH, every other byte as it is, as
// that program's own reports show a text.
inline constexpr EscapePolicy kTerminalLine =
    EscapePolicy(ByteForm::kAsIs, ByteForm::kHex, ByteForm::kAsIs);

// A piece of a JSON string in which each byte is the code point of the same value: printable
// ASCII as it is, the quote and the backslash after a backslash, every other byte \u00HH. Plain
// ASCII whatever the bytes.
inline constexpr EscapePolicy kJsonString =
    EscapePolicy(ByteForm::kBackslashed, ByteForm::kCodePoint, ByteForm::kCodePoint);

// Appends `bytes` as `policy` writes them, growing `out` once.
void AppendEscaped(std::string& out, std::string_view bytes, const EscapePolicy& policy);

inline std::string Escaped(std::string_view bytes, const EscapePolicy& policy) {
  std::string out;
  AppendEscaped(out, bytes, policy);
  return out;
}

// Whether a terminal shows `name` as the text it is, so that it may stand unquoted: printable
// ASCII and well-formed UTF-8, without a control character (C1 included), a line or paragraph
// separator, or a mark that turns the text's direction; and no quote at its start, so that a
// quoted name never looks like a plain one.
bool ShownAsText(std::string_view name);

}  // namespace kestrune

#endif  // KESTRUNE_BASE_ESCAPE_H_
