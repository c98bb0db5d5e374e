// A run of kestrune-check over its inputs: each checked in turn, played when asked, and its
// report written in the order of the inputs, with the summary line at the end.
#ifndef KESTRUNE_CHECK_RUN_CHECK_RUN_H_
#define KESTRUNE_CHECK_RUN_CHECK_RUN_H_

#include <functional>
#include <string_view>
#include <vector>

#include "check/jobs/song_checks.h"
#include "check/run/check_options.h"

namespace kestrune::check {

// Writes bytes of the output; false when they could not be written.
using OutputWriter = std::function<bool(std::string_view)>;

// Checks every input of `options.paths` and writes the reports through `write`, in large pieces.
// Each of `parts` adds its results to every file's report. The summary line follows the reports
// (text only) unless the command line named exactly one path and it was no folder. Returns the
// exit status: 1 when a file has an error finding or the output could not be written, else 0.
int RunCheck(const CheckOptions& options, const std::vector<SongChecks*>& parts,
             const OutputWriter& write);

}  // namespace kestrune::check

#endif  // KESTRUNE_CHECK_RUN_CHECK_RUN_H_
