// The plain-text output for people: one block per file, aligned, its findings last, and the
// summary line of a run over several files. docs/kestrune-check.1 shows the layout.
#ifndef KESTRUNE_CHECK_REPORT_TEXT_REPORT_H_
#define KESTRUNE_CHECK_REPORT_TEXT_REPORT_H_

#include <cstdint>
#include <string>

#include "check/inspect/file_report.h"

namespace kestrune::check {

// Appends the block of one file, ended by a blank line; kestrune's hints for a script that does
// not build only with `hints`.
void AppendTextReport(const FileReport& report, bool hints, std::string& out,
                      const SongAppended& song_appended = {});

// The counts of a run, for its summary line.
struct RunTotals {
  std::uint64_t files = 0;
  std::uint64_t songs = 0;
  // Each file once, by its worst finding.
  std::uint64_t withoutFindings = 0;
  std::uint64_t withNotes = 0;     // notes only
  std::uint64_t withWarnings = 0;  // a warning, no error
  std::uint64_t withErrors = 0;

  void Count(const FileReport& report);
};

// "1,234 files, 2,019 songs: 1,100 without findings, 80 with notes only, 41 with warnings, 13
// with errors" and a line end.
void AppendSummary(const RunTotals& totals, std::string& out);

// The table of findings (--list-findings): one row a line, in the table's order, in the columns
// of the finding lines without their position: the severity, the code, the meaning and the
// players in brackets, e.g.
// "note     init-zero                init 0: players call the first block's address [all players]".
std::string TextFindingsTable();

}  // namespace kestrune::check

#endif  // KESTRUNE_CHECK_REPORT_TEXT_REPORT_H_
