// Texts of a script or a file shown to a person: control bytes escaped, long texts cut.
#ifndef KESTRUNE_BASE_PRINTABLE_H_
#define KESTRUNE_BASE_PRINTABLE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kestrune {

// What Printable makes of the bytes from 128 up: a terminal that reads UTF-8 or Latin-1 shows
// them as the characters they are; a report line that must stay plain ASCII escapes them.
enum class HighBytes { kAsTheyAre, kEscaped };

// `text` in double quotes, with the bytes below 32 and 127 escaped as \xNN and the quote and
// backslash after a backslash, so that no line holds a control byte or a line end; the bytes from
// 128 up as `high` says. Cut after `max_bytes` bytes of the text, with "..." after the closing
// quote.
std::string Printable(std::string_view text, std::size_t max_bytes = 60,
                      HighBytes high = HighBytes::kAsTheyAre);

// `bytes` whole, every byte that is not printable ASCII escaped: what a report says a file's
// text holds, readable whatever the bytes are.
inline std::string QuoteBytes(std::string_view bytes) {
  return Printable(bytes, bytes.size(), HighBytes::kEscaped);
}

// A file name for a line of a report that a terminal shows: the name as it is when it is plain
// text (printable ASCII and well-formed UTF-8, with no control character or character that
// turns the text's direction, and no quote at its start); else QuoteBytes(name), so that no byte
// of a name reaches a terminal as a control and a quoted name never looks like a plain one.
std::string PrintableName(std::string_view name);

}  // namespace kestrune

#endif  // KESTRUNE_BASE_PRINTABLE_H_
