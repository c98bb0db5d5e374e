// Whether two .ay files say the same thing: byte for byte, or field for field with only their
// layout (where each part stands, the pointers to it, padding and unreferenced bytes) differing.
#ifndef KESTRUNE_FORMAT_AY_COMPARE_H_
#define KESTRUNE_FORMAT_AY_COMPARE_H_

#include <string>
#include <string_view>
#include <vector>

#include "format/ay_reader.h"

namespace kestrune {

enum class AyVerdict {
  kIdentical,   // the same bytes
  kEquivalent,  // every field below the same, in the same order; only the layout differs
  kDifferent,   // at least one field differs
};

struct AyComparison {
  AyVerdict verdict = AyVerdict::kIdentical;
  // One line per field that differs, in file order: where ("header", "author", "song 2",
  // "song 2 block 1"), the field, then its value in the first file and in the second, e.g.
  // `song 2: song length 0 and 7500`. Empty unless the verdict is kDifferent.
  std::vector<std::string> differences;
};

// Compares `first` with `second`: the header's file and player versions, whether it has a
// special player, its first song and song count; the author and misc texts; for each song its
// name, channel bytes, song and fade lengths, hireg, loreg, stack, init, interrupt, and its blocks
// in list order with their addresses, length fields, whether their data pointer is 0 (libgme
// then loads nothing) and the bytes the file holds for them. A text
// compares its bytes and whether the file has it and ends it with a zero byte; a record that the
// file does not reach compares as missing. The ripper gap is layout: it is not compared.
AyComparison CompareAyFiles(const AyFile& first, const AyFile& second);

// "identical", "equivalent" or "different".
std::string_view AyVerdictName(AyVerdict verdict);

}  // namespace kestrune

#endif  // KESTRUNE_FORMAT_AY_COMPARE_H_
