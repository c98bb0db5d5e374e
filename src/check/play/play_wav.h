// --wav: one song of one file rendered to a WAV file by libgme, in a child process, so that a
// crash inside libgme ends only the child.
#ifndef KESTRUNE_CHECK_PLAY_PLAY_WAV_H_
#define KESTRUNE_CHECK_PLAY_PLAY_WAV_H_

#include <string>

#include "check/run/check_options.h"

namespace kestrune::check {

struct WavRun {
  int exitStatus = kExitGood;
  std::string report;      // for standard output: what was written; empty when nothing was
  std::string complaints;  // for standard error: lines "kestrune-check: ..." each ended by LF
};

// Renders song options.track of options.paths.front() to options.wav. The exit status is
// kExitUsage for a track the file does not have, kExitProblem when the file cannot be read or
// played, the WAV file cannot be written or libgme warned, else kExitGood.
WavRun RenderWav(const CheckOptions& options);

}  // namespace kestrune::check

#endif  // KESTRUNE_CHECK_PLAY_PLAY_WAV_H_
