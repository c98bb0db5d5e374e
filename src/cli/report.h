// The text that ends a run, and its exit status.
#ifndef KESTRUNE_CLI_REPORT_H_
#define KESTRUNE_CLI_REPORT_H_

#include <optional>
#include <string>
#include <string_view>

#include "base/status.h"

namespace kestrune {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;  // after every report, and when --help or --version
                                        // could not write its text
inline constexpr int kExitUsage = 2;    // not exactly one argument

// The usage text printed when the arguments are not exactly one: two lines, each ended with CR LF.
std::string UsageText();

// The text of --help: how to run the program, what it does, the keywords of a script, the exit
// statuses and where the manual is; each line ended with CR LF and at most 79 columns wide.
std::string HelpText();

// The report of a failed run, every line ended as the console shows it: one line "Error in line
// number N: ...", "Error: ..." or the check's message; or for a failed file operation or exhausted
// memory two lines, "Exception KIND in module PROGRAM at LOCATION." ended with LF alone, then the
// message with its full stop, ended with CR LF. REQUIRES: !status.ok()
std::string FormatReport(const Status& status, std::string_view program_name);

// The hints of a failure for a person, each line "kestrune: " and the hint, ended with LF;
// empty when it has none.
std::string FormatHints(const Status& status);

// What the environment variable KESTRUNE_HINTS asks of the hints for a person: true when it is
// "1" (always), false when it is "0" (never), nothing otherwise (the program decides).
std::optional<bool> HintsSetting();

// The program file's name without its folder, from the path it was started by.
std::string_view ProgramName(std::string_view invoked_as);

}  // namespace kestrune

#endif  // KESTRUNE_CLI_REPORT_H_
