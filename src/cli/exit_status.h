// The exit statuses every program ends with. What each one means is the program's own (its
// --help and manual page say it); the numbers are the same for all three.
#ifndef KESTRUNE_CLI_EXIT_STATUS_H_
#define KESTRUNE_CLI_EXIT_STATUS_H_

namespace kestrune {

inline constexpr int kExitSuccess = 0;  // the run did what it was asked
inline constexpr int kExitFailure = 1;  // it did not, and says why
inline constexpr int kExitUsage = 2;    // the command line is wrong

}  // namespace kestrune

#endif  // KESTRUNE_CLI_EXIT_STATUS_H_
