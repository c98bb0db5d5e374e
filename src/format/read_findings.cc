/*
 * Gives each finding code its printable name.
 */
#include "format/read_findings.h"

#include <array>

namespace kestrune {
namespace {

// Indexed by the code's numeric value, so the order must match the enumerators; a code added
// between others needs its name at the same place.
constexpr std::array<std::string_view, kFindingCodeCount> kNames = {
    "bad-tag",
    "truncated-header",
    "pointer-outside-file",
    "negative-pointer",
    "null-pointer",
    "odd-position",
    "unterminated-text",
    "record-past-end",
    "song-count-out-of-range",
    "first-song-out-of-range",
    "unterminated-block-list",
    "block-past-end",
    "too-many-blocks",
};

}  // namespace

std::string_view ReadFindingName(ReadFindingCode code) {
  return kNames[static_cast<std::size_t>(code)];
}

}  // namespace kestrune
