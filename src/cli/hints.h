// The hints for a person beside a report: whether the environment asks for them.
#ifndef KESTRUNE_CLI_HINTS_H_
#define KESTRUNE_CLI_HINTS_H_

#include <optional>

namespace kestrune {

// What the environment variable KESTRUNE_HINTS asks of the hints for a person: true when it is
// "1" (always), false when it is "0" (never), nothing otherwise (the program decides).
std::optional<bool> HintsSetting();

// Whether hints for a person go to standard error: when KESTRUNE_HINTS is "1" always, when it is
// "0" never, and otherwise when standard error is a terminal.
bool HintsWanted();

}  // namespace kestrune

#endif  // KESTRUNE_CLI_HINTS_H_
