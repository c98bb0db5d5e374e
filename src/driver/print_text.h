// Printing the text that a run was asked for, such as --help, whose whole work it is, or a
// report that is part of a run's result, such as kestrune-unpack's.
#ifndef KESTRUNE_DRIVER_PRINT_TEXT_H_
#define KESTRUNE_DRIVER_PRINT_TEXT_H_

#include <string_view>

namespace kestrune {

// Writes `text` to standard output and closes it. Returns true when all of it was written: when
// standard output cannot take it (a full disk, a closed standard output, a pipe whose reader has
// gone) the run has failed, as with GNU tools. A broken pipe then fails the write instead of
// ending the process by SIGPIPE.
bool PrintAskedFor(std::string_view text);

}  // namespace kestrune

#endif  // KESTRUNE_DRIVER_PRINT_TEXT_H_
