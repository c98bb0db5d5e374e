// The report of a failed build, as kestrune prints it and kestrune-check and kestrune-unpack
// quote it: one line for a script, layout or description that is wrong, two for a file operation
// that failed or memory that ran out.
#ifndef KESTRUNE_CLI_REPORT_H_
#define KESTRUNE_CLI_REPORT_H_

#include <string>
#include <string_view>

#include "base/status.h"

namespace kestrune {

// The one-line report of a failure, without its line end: "Error in line number N: " and the
// message for a line failure, "Error: " and the message for a build failure, the message alone
// for any other.
std::string ReportLine(const Status& status);

// The report of a failed run, every line ended as the console shows it: one line "Error in line
// number N: ...", "Error: ..." or the check's message; or for a failed file operation or exhausted
// memory two lines, "Exception KIND in module PROGRAM at LOCATION." ended with LF alone, then the
// message with its full stop, ended with CR LF. REQUIRES: !status.ok()
std::string FormatReport(const Status& status, std::string_view program_name);

// The hints of a failure for a person, each line "kestrune: " and the hint, ended with LF;
// empty when it has none.
std::string FormatHints(const Status& status);

}  // namespace kestrune

#endif  // KESTRUNE_CLI_REPORT_H_
