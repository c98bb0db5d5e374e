// Numbers and texts appended to an output buffer by hand, without streams or a format string per
// field: the output for a collection of thousands of files is mostly these. The numbers a script
// holds (addresses, times, plain decimals) are written by base/notation.h.
#ifndef KESTRUNE_CHECK_REPORT_APPEND_FORMAT_H_
#define KESTRUNE_CHECK_REPORT_APPEND_FORMAT_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrune::check {

// `value` in decimal with a comma between groups of three digits: "1,234".
void AppendGrouped(std::string& out, std::uint64_t value);

// `value` with `decimals` digits after the point (0 to 3), rounded; "-inf" for minus infinity.
void AppendFixed(std::string& out, double value, int decimals);

// `text` then blanks up to `width` characters (none when it is as long or longer).
void AppendPadded(std::string& out, std::string_view text, std::size_t width);

// The bytes of a message, printable ASCII as it is and every other byte as \xHH.
void AppendPrintable(std::string& out, std::string_view bytes);

// A text of several lines (another program's report) as one line of a message: its line ends as
// blanks, those at its end dropped, and then as AppendPrintable.
void AppendOneLine(std::string& out, std::string_view bytes);

// The bytes of a line of another program's report: the control bytes (below 32, and 127) as
// \xHH, every other byte as it is, as the program's own reports show a text.
void AppendWithoutControls(std::string& out, std::string_view bytes);

// The bytes of a text between double quotes, printable ASCII as it is and every other byte, the
// quote and the backslash escaped as \xHH, \" and \\: nothing of the text is lost and nothing
// reaches a terminal as a control character.
void AppendQuotedText(std::string& out, std::string_view bytes);

// The bytes as a JSON string in which each byte is the code point of the same value: printable
// ASCII as it is, the quote and the backslash escaped, every other byte as \u00XX. The result is
// plain ASCII.
void AppendJsonString(std::string& out, std::string_view bytes);

// The same without the quotes around it: a piece of a JSON string.
void AppendJsonEscaped(std::string& out, std::string_view bytes);

}  // namespace kestrune::check

#endif  // KESTRUNE_CHECK_REPORT_APPEND_FORMAT_H_
