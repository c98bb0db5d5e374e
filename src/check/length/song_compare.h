// kestrune-check --compare: whether two songs (of .ay files, or of scripts built in memory) play
// the same, by what a listener hears (length/heard_compare.h), as a report for main to print.
#ifndef KESTRUNE_CHECK_LENGTH_SONG_COMPARE_H_
#define KESTRUNE_CHECK_LENGTH_SONG_COMPARE_H_

#include <optional>
#include <string>
#include <string_view>

#include "check/run/check_options.h"

namespace kestrune::check {

// One side of a comparison: "FILE" (its song 0) or "FILE:SONG" (SONG from 0, decimal).
struct CompareTarget {
  std::string path;
  int song = 0;
};
CompareTarget ParseCompareTarget(std::string_view word);

struct CompareRun {
  std::string report;          // the verdict, a text line or a JSON object on one line
  std::string complaints;      // what kept the comparison from being made, for standard error
  int exitStatus = kExitGood;  // 0 the same (from the start or after an offset), 1 not, 2 usage
};

// Compares the two songs of options.paths (as ParseCompareTarget reads them) over
// options.compareFrames frames, or when that is 0 over the longer of their found lengths (the
// heard intro and one heard loop; up to a silence or a runaway; else the window), at most the
// window.
CompareRun CompareSongs(const CheckOptions& options);

}  // namespace kestrune::check

#endif  // KESTRUNE_CHECK_LENGTH_SONG_COMPARE_H_
