// What kestrune-fix may change beyond the layout, as its command line chooses.
#ifndef KESTRUNE_FIX_MEND_OPTIONS_H_
#define KESTRUNE_FIX_MEND_OPTIONS_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "check/length/song_length.h"

namespace kestrune::fix {

enum class LengthChoice : std::uint8_t {
  kZero,  // a song length of 0 gets the length the emulation finds (the default)
  kAll,   // every song gets the length the emulation finds
  kNone,  // every song length stays as it is, 0 included
};

enum class TextChoice : std::uint8_t {
  kKeep,   // texts stay as they are; one that a script cannot hold keeps the file from a mend
  kAscii,  // texts take their plain form: printable ASCII, no blanks at their ends
};

struct MendOptions {
  LengthChoice lengths = LengthChoice::kZero;
  TextChoice texts = TextChoice::kKeep;
  length::LengthOptions search;  // the song length search, with its defaults
  // The frames the proof compares of a song whose length was 0: 3 minutes.
  std::uint32_t zeroLengthProofFrames = 3 * 60 * kFramesPerSecond;
};

// The words of the command line for each choice ("zero", "all", "none"; "keep", "ascii"), and
// back: nothing for another word.
inline constexpr std::array<std::string_view, 3> kLengthChoiceNames = {"zero", "all", "none"};
inline constexpr std::array<std::string_view, 2> kTextChoiceNames = {"keep", "ascii"};

inline std::string_view ChoiceName(LengthChoice choice) {
  return kLengthChoiceNames[static_cast<std::size_t>(choice)];
}
inline std::string_view ChoiceName(TextChoice choice) {
  return kTextChoiceNames[static_cast<std::size_t>(choice)];
}

template <typename Choice, std::size_t N>
std::optional<Choice> ChoiceNamed(const std::array<std::string_view, N>& names,
                                  std::string_view word) {
  for (std::size_t i = 0; i < N; ++i) {
    if (names[i] == word) return static_cast<Choice>(i);
  }
  return std::nullopt;
}

}  // namespace kestrune::fix

#endif  // KESTRUNE_FIX_MEND_OPTIONS_H_
