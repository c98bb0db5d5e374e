// Reading fields back out of a file image, the way a player does.
#ifndef KESTRUNE_TESTS_SUPPORT_AY_IMAGE_H_
#define KESTRUNE_TESTS_SUPPORT_AY_IMAGE_H_

#include <cstdint>
#include <string>

namespace kestrune::testing {

inline int Word(const std::string& image, std::size_t at) {
  return (static_cast<unsigned char>(image.at(at)) << 8) |
         static_cast<unsigned char>(image.at(at + 1));
}

// The position a relative pointer at `at` reaches: its own position plus its signed value.
inline std::size_t Target(const std::string& image, std::size_t at) {
  return at + static_cast<std::size_t>(static_cast<std::int16_t>(Word(image, at)));
}

// The zero-terminated string at `at`.
inline std::string StringAt(const std::string& image, std::size_t at) {
  return std::string(image.c_str() + at);
}

}  // namespace kestrune::testing

#endif  // KESTRUNE_TESTS_SUPPORT_AY_IMAGE_H_
