// Script texts for tests, with the CR LF line ends the program reads.
#ifndef KESTRUNE_TESTS_SUPPORT_SCRIPT_TEXT_H_
#define KESTRUNE_TESTS_SUPPORT_SCRIPT_TEXT_H_

#include <initializer_list>
#include <string>
#include <string_view>

namespace kestrune::testing {

inline std::string Script(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (const std::string_view line : lines) text.append(line).append("\r\n");
  return text;
}

// The lines of one complete song: a length and one block of `file` at `address`.
inline std::string SongLines(std::string_view file, std::string_view address = "#8000") {
  return "newsong\r\nsonglength = 100\r\ncodename = " + std::string(file) +
         "\r\ncodeaddress = " + std::string(address) + "\r\n";
}

}  // namespace kestrune::testing

#endif  // KESTRUNE_TESTS_SUPPORT_SCRIPT_TEXT_H_
