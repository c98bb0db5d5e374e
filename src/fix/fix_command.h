// The kestrune-fix command: its options (read from the command line by the program) and the run
// over its inputs. Prints nothing itself: the reports go to the writer it is given, and the exit
// status is returned.
#ifndef KESTRUNE_FIX_FIX_COMMAND_H_
#define KESTRUNE_FIX_FIX_COMMAND_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fix/mend_options.h"

namespace kestrune::fix {

inline constexpr int kFixGood = 0;     // every file mended or needing nothing
inline constexpr int kFixProblem = 1;  // a file could not be mended, read or written
inline constexpr int kFixUsage = 2;

struct FixOptions {
  enum class Mode : unsigned char { kFix, kHelp, kVersion };
  Mode mode = Mode::kFix;
  std::vector<std::string> inputs;
  std::string output;  // -o: a file for one input, else a folder; empty for none
  bool inPlace = false;
  bool backup = true;
  bool dryRun = false;
  bool json = false;
  bool quiet = false;  // -q: only files that change or that could not be mended
  int jobs = 0;        // files mended at once; 0: one per processor
  // The program whose fresh runs do the emulation (check::ThisProgramPath); empty: copies of
  // this process do it.
  std::string program;
  MendOptions mend;
};

// Why -o cannot take the inputs: several inputs (or a folder) need a folder that exists.
std::optional<std::string> OutputTargetProblem(const FixOptions& options);

// Writes a piece of the run's output; false when the output cannot take it.
using OutputWriter = std::function<bool(std::string_view)>;

// Mends every input (folders walked as kestrune-check walks them), several at once in child
// processes, and writes each file's report in the order of the inputs, then the summary line
// when there were several files (not with --json). Returns the exit status.
int RunFix(const FixOptions& options, const OutputWriter& write);

}  // namespace kestrune::fix

#endif  // KESTRUNE_FIX_FIX_COMMAND_H_
