// Texts of a script or a file shown to a person: control bytes escaped, long texts cut.
#ifndef KESTRUNE_BASE_PRINTABLE_H_
#define KESTRUNE_BASE_PRINTABLE_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace kestrune {

// `text` in double quotes, with the bytes below 32, 127 and the quote and backslash escaped
// (\t, \n, \r, \", \\, \xNN) and bytes from 128 up as they are; cut after `max_bytes` bytes of the
// text, with "..." after the closing quote.
std::string Printable(std::string_view text, std::size_t max_bytes = 60);

}  // namespace kestrune

#endif  // KESTRUNE_BASE_PRINTABLE_H_
