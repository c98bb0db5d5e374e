// Splitting one command-line string into the program's name and its arguments, for platforms that
// hand a program its command line whole (Windows).
#ifndef KESTRUNE_CLI_COMMAND_LINE_H_
#define KESTRUNE_CLI_COMMAND_LINE_H_

#include <string>
#include <string_view>
#include <vector>

namespace kestrune {

// The items of `command_line`, the program's name first. Items are separated by runs of the
// characters 1 to 32; a double quote begins a quoted stretch that runs to the next double quote
// or to the end, inside which those characters belong to the item, and the quotes themselves are
// dropped. Two double quotes where an item begins are skipped; an item that comes out empty ends
// the list. A character 0 ends the command line. Works on bytes and on UTF-16 code units alike:
// every character that matters is below 128.
std::vector<std::string> SplitCommandLine(std::string_view command_line);
std::vector<std::wstring> SplitCommandLine(std::wstring_view command_line);

}  // namespace kestrune

#endif  // KESTRUNE_CLI_COMMAND_LINE_H_
