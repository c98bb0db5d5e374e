// The errors of a single script line and their messages.
#ifndef KESTRUNE_SCRIPT_LINE_ERRORS_H_
#define KESTRUNE_SCRIPT_LINE_ERRORS_H_

#include <string_view>

#include "base/status.h"

namespace kestrune {

enum class LineErrorCode : int {
  kBadLineStructure = 0,
  kUnknownKeyword = 1,
  kSongKeywordWithoutSong = 2,
  kBadNumber = 3,
  kAddressWithoutBlock = 4,
  kZeroAddress = 5,
  kOutOfRange = 6,
  kBadTime = 7,
};

// The message of a line error, as the report shows it.
std::string_view LineErrorMessage(LineErrorCode code);

// `FailAtLine`: the failure of the line being read. The reading loop adds the line number.
Status FailAtLine(LineErrorCode code);

}  // namespace kestrune

#endif  // KESTRUNE_SCRIPT_LINE_ERRORS_H_
