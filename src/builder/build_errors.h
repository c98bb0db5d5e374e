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

// `FailBuild`: the report "Error: " + the message of `code`.
Status FailBuild(BuildErrorCode code);

// The report line of a failed build, without its line end: "Error in line number N: " and the
// message for a line failure, "Error: " and the message for a build failure, the message alone
// for any other.
std::string BuildReportLine(const Status& status);

}  // namespace kestrune

#endif  // KESTRUNE_BUILDER_BUILD_ERRORS_H_
