// The JSON output for scripts: one object per file on one line. The schema is in
// docs/kestrune-check.1; every text is a JSON string in which each byte of the file is the code
// point of the same value, so that no byte is lost and the line is plain ASCII.
#ifndef KESTRUNE_CHECK_REPORT_JSON_REPORT_H_
#define KESTRUNE_CHECK_REPORT_JSON_REPORT_H_

#include <string>

#include "check/inspect/file_report.h"

namespace kestrune::check {

// Appends the object of one file and a line end.
void AppendJsonReport(const FileReport& report, std::string& out,
                      const SongAppended& song_appended = {});

// The table of findings (--list-findings --json): one object a row, in the table's order, each on
// a line of its own: {"code", "severity", "players", "meaning"}.
std::string JsonFindingsTable();

}  // namespace kestrune::check

#endif  // KESTRUNE_CHECK_REPORT_JSON_REPORT_H_
