/*
 * Turns a build error code into its fixed message and into a failure status that carries both.
 */
#include "builder/build_errors.h"

#include <array>
#include <string>

namespace kestrune {
namespace {

// Indexed by the enum's value, so the order must follow BuildErrorCode: kBlockFileTooLarge, which
// is 2, picks the third message.
constexpr std::array<std::string_view, 5> kMessages = {
    "Relative offset out of range",
    "One of block files not found or can not be open",
    "One of block file size greater than 65535 bytes",
    "\"CodeAddress\" plus its code length greater then 65536",
    "One of block files was changed during the build",
};

}  // namespace

std::string_view BuildErrorMessage(BuildErrorCode code) {
  return kMessages[static_cast<std::size_t>(code)];
}

Status FailBuild(BuildErrorCode code) {
  return Status::Failure(FailureKind::kBuild, static_cast<int>(code),
                         std::string(BuildErrorMessage(code)));
}

}  // namespace kestrune
