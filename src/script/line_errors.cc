/*
 * Turns a line error code into its fixed text and into the failed Status that carries both.
 */
#include "script/line_errors.h"

#include <array>
#include <string>

namespace kestrune {
namespace {

// Indexed by the value of LineErrorCode, so the order must match the enum: kOutOfRange, 6, picks
// "Value out of range".
constexpr std::array<std::string_view, 8> kMessages = {
    "Bad line structure",
    "Unknown key word",
    "Song key words without \"NewSong\"",
    "Can not evalute numeric value",
    "\"CodeAddress\" without \"CodeName\"",
    "\"CodeAddress\" can not be zero",
    "Value out of range",
    "Can not evalute time value",
};

}  // namespace

std::string_view LineErrorMessage(LineErrorCode code) {
  return kMessages[static_cast<std::size_t>(code)];
}

Status FailAtLine(LineErrorCode code) {
  return Status::Failure(FailureKind::kLine, static_cast<int>(code),
                         std::string(LineErrorMessage(code)));
}

}  // namespace kestrune
