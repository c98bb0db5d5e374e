// Everything kestrune-check has to say about one file: its inspection, and the per-song results
// of the parts that run beside it (the play checks with libgme; the song lengths found by
// emulation), each computed on its own and only gathered here for the output.
#ifndef KESTRUNE_CHECK_INSPECT_FILE_REPORT_H_
#define KESTRUNE_CHECK_INSPECT_FILE_REPORT_H_

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "check/inspect/check_findings.h"
#include "check/inspect/inspection.h"
#include "check/inspect/song_length.h"

namespace kestrune::check {

// Called by a report after each song it appends, so that the caller may write out what the
// report holds so far (and clear it): the report of a file whose songs all show one long text
// takes memory of one song's part, not of the whole.
using SongAppended = std::function<void()>;

// What playing one song with libgme showed.
struct SongPlay {
  enum class Outcome : std::uint8_t {
    kNotPlayed,  // kept from libgme by a finding (InspectedSong::blockingFinding), or no play
    kStarted,
    kRefused,  // libgme did not start it; `warning` holds its error
    kCrashed,  // the child process playing it died; see the player-crash finding
    kHung,     // stopped at the time limit; see the player-hang finding
  };
  Outcome outcome = Outcome::kNotPlayed;
  // libgme's warnings while loading the file and starting the song, "; " between them, or its
  // error when it did not start the song. Empty for none.
  std::string warning;
  double levelDbfs = -std::numeric_limits<double>::infinity();  // over the seconds played
  double toneHz = 0.0;  // the strongest tone in the first window; 0 when that window is silent
  bool sounds = false;  // level above the silence threshold
};

struct FileReport {
  std::string path;     // as given on the command line, or the folder's path and the name
  bool script = false;  // a description script, built in memory
  // The bytes inspected: the file's, or the script's image. Shared, so that the inspection's
  // views stay valid wherever the report moves, and the play checks can use them.
  std::shared_ptr<const std::string> bytes;
  std::optional<Inspection> inspection;  // absent when the file could not be read or built
  // kestrune's report for a script that did not build, as it prints it, and the hints it gives
  // a person beside it (each without the "kestrune: " before it)
  std::string buildReport;
  std::vector<std::string> buildHints;
  // The findings beyond the inspection's: the file could not be read or built, or playing the
  // songs showed them.
  std::vector<Finding> findings;
  std::vector<SongPlay> play;  // one per song when played, else empty
  // One per song when the lengths are searched (--length), else empty; a song not measured
  // (kept from the search by a finding of the inspection, or whose search failed) has none.
  std::vector<std::optional<SongLength>> lengths;

  int SongCount() const {
    return inspection && inspection->read.file
               ? static_cast<int>(inspection->read.file->songs.size())
               : 0;
  }
};

// A finding of song `song` placed at the song's entry in the song table, as the findings of the
// parts that play or measure songs are. REQUIRES: 0 <= song < report.SongCount().
inline Finding SongEntryFinding(const FileReport& report, int song) {
  Finding finding;
  finding.song = song;
  finding.position =
      report.inspection->read.file->songs[static_cast<std::size_t>(song)].entryPosition;
  return finding;
}

// Calls `visit` for every finding of the report: the inspection's, then the others.
template <typename Visit>
void ForEachFinding(const FileReport& report, Visit&& visit) {
  if (report.inspection) {
    for (const Finding& finding : report.inspection->findings) visit(finding);
  }
  for (const Finding& finding : report.findings) visit(finding);
}

// The highest severity among the report's findings, or nothing when it has none.
inline std::optional<Severity> WorstSeverity(const FileReport& report) {
  std::optional<Severity> worst;
  ForEachFinding(report, [&](const Finding& finding) {
    if (!worst || finding.severity() > *worst) worst = finding.severity();
  });
  return worst;
}

}  // namespace kestrune::check

#endif  // KESTRUNE_CHECK_INSPECT_FILE_REPORT_H_
