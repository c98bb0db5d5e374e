/*
 * Turns a finding's subject into its report words by indexing a table with the enum value.
 */
#include "format/read_findings.h"

namespace kestrune {
namespace {

// Rows must follow the order of FindingSubject's enumerators; a row missing at the end still
// compiles and reads as empty text.
constexpr std::array<std::string_view, kFindingSubjectCount> kSubjectTexts = {
    "",
    "header",
    "file tag",
    "first song",
    "author",
    "author pointer",
    "misc",
    "misc pointer",
    "song table",
    "song table pointer",
    "name",
    "name pointer",
    "song data",
    "song data pointer",
    "points",
    "points pointer",
    "block list",
    "block list pointer",
    "block data",
    "block data pointer",
};

}  // namespace

std::string_view FindingSubjectText(FindingSubject subject) {
  return kSubjectTexts[static_cast<std::size_t>(subject)];
}

}  // namespace kestrune
