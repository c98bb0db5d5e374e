// Printing the text that a run was asked for, such as --help, whose whole work it is, or a
// report that is part of a run's result, such as kestrune-unpack's or kestrune-check's.
#ifndef KESTRUNE_CLI_PRINT_TEXT_H_
#define KESTRUNE_CLI_PRINT_TEXT_H_

#include <string_view>

namespace kestrune {

// Writes `bytes` to standard output, a piece of a longer text. Returns true when all of them were
// taken. A broken pipe fails the write instead of ending the process by SIGPIPE.
bool WriteStandardOutput(std::string_view bytes);

// Writes `text` to standard error as it is, at once: a note beside the run's result, whose
// failure changes nothing.
void WriteStandardError(std::string_view text);

// Flushes standard output and closes it. Returns true when everything written to it reached it:
// a failure may show only here (a full disk, a closed standard output).
bool CloseStandardOutput();

// Writes `text` to standard output and closes it. Returns true when all of it was written: when
// standard output cannot take it (a full disk, a closed standard output, a pipe whose reader has
// gone) the run has failed, as with GNU tools.
bool PrintAskedFor(std::string_view text);

// Prints the text that is the run's whole work (--help, --version) with PrintAskedFor: the exit
// status kExitSuccess when standard output took it, kExitFailure when it could not.
int PrintAskedForAndExit(std::string_view text);

// Writes the report of a wrong command line to standard error: the exit status kExitUsage.
int ReportUsageError(std::string_view text);

}  // namespace kestrune

#endif  // KESTRUNE_CLI_PRINT_TEXT_H_
