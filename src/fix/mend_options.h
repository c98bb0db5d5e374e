// What kestrune-fix may change beyond the layout, as its command line chooses.
#ifndef KESTRUNE_FIX_MEND_OPTIONS_H_
#define KESTRUNE_FIX_MEND_OPTIONS_H_

#include <cstdint>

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

}  // namespace kestrune::fix

#endif  // KESTRUNE_FIX_MEND_OPTIONS_H_
