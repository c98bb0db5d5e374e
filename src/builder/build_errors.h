// The errors of laying out and building the file, and their messages.
#ifndef KESTRUNE_BUILDER_BUILD_ERRORS_H_
#define KESTRUNE_BUILDER_BUILD_ERRORS_H_

#include <string>
#include <string_view>

#include "base/status.h"

namespace kestrune {

enum class BuildErrorCode : int {
  kOffsetOutOfRange = 0,
  kBlockFileNotOpenable = 1,
  kBlockFileTooLarge = 2,
  kAddressSpaceOverrun = 3,
  kBlockFileChanged = 4,  // its size when copied is not the size it was measured with
};

std::string_view BuildErrorMessage(BuildErrorCode code);

// A build failure of `code`, with its message.
Status FailBuild(BuildErrorCode code);

}  // namespace kestrune

#endif  // KESTRUNE_BUILDER_BUILD_ERRORS_H_
