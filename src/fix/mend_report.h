// The report of a mend, for a person (text lines) and for scripts (one JSON object a file).
#ifndef KESTRUNE_FIX_MEND_REPORT_H_
#define KESTRUNE_FIX_MEND_REPORT_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "fix/file_mend.h"

namespace kestrune::fix {

// What became of one input, beyond the mend itself.
struct MendDisposal {
  bool dryRun = false;
  std::string written;  // the path the mended (or copied) file went to; empty for none
  std::string backup;   // the path the original was kept at, for --in-place
  std::string failure;  // why the file could not be read or written; empty for none
};

// "mended", "nothing to mend", "not mended", "proof failed", "failed"; with a dry run "would be
// mended".
std::string_view OutcomeName(const FileMend& mend, const MendDisposal& disposal);

// The text report of one file: a line with its path and outcome, then one indented line each
// for every change, what other players now get, every song's proof, what was left and kept.
void AppendMendText(std::string& out, std::string_view path, const FileMend& mend,
                    const MendDisposal& disposal);

// The same as one JSON object on one line.
void AppendMendJson(std::string& out, std::string_view path, const FileMend& mend,
                    const MendDisposal& disposal);

// The tally of a run over many files.
struct MendTally {
  std::int64_t files = 0;
  std::int64_t mended = 0;
  std::int64_t nothing = 0;
  std::int64_t notMended = 0;  // left whole, proof failed, failed, unreadable
  // Mended or needing nothing, but with something left that could not be mended.
  std::int64_t withLeft = 0;
  std::int64_t songsProved = 0;
  void Add(const FileMend& mend, const MendDisposal& disposal);
};

// "1,234 files: 300 mended, 900 with nothing to mend, 34 not mended, 5 with something left;
// 2,019 songs proved the same".
std::string SummaryLine(const MendTally& tally, bool dry_run);

}  // namespace kestrune::fix

#endif  // KESTRUNE_FIX_MEND_REPORT_H_
