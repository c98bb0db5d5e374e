// A part of kestrune-check that adds per-song results to a file's report beside its inspection:
// the play checks with libgme (PlayRunner), and the song lengths found by emulation
// (LengthRunner). Each part may work in the background; the run writes a file's report only
// once no part is still working on it.
#ifndef KESTRUNE_CHECK_JOBS_SONG_CHECKS_H_
#define KESTRUNE_CHECK_JOBS_SONG_CHECKS_H_

#include "check/inspect/file_report.h"

namespace kestrune::check {

class SongChecks {
 public:
  virtual ~SongChecks() = default;
  // Starts the checks of `report`'s songs; may wait for earlier work to make room. REQUIRES:
  // `report` stays where it is until Pending(report) is false.
  virtual void Start(FileReport& report) = 0;
  // Whether work on `report` is still going on.
  virtual bool Pending(const FileReport& report) const = 0;
  // Waits until some work has ended; false at once when none is going on.
  virtual bool WaitForOne() = 0;
};

}  // namespace kestrune::check

#endif  // KESTRUNE_CHECK_JOBS_SONG_CHECKS_H_
