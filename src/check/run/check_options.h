// What a run of kestrune-check is asked to do, and the bounds of its values. The program reads
// them from its command line (apps/kestrune-check/options.h); the run, the WAV rendering and the
// length check take them.
#ifndef KESTRUNE_CHECK_RUN_CHECK_OPTIONS_H_
#define KESTRUNE_CHECK_RUN_CHECK_OPTIONS_H_

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "base/notation.h"

namespace kestrune::check {

struct CheckOptions {
  enum class Mode { kCheck, kWav, kListFindings, kCompare, kDuplicates, kHelp, kVersion };
  Mode mode = Mode::kCheck;
  std::vector<std::string> paths;  // files, scripts and folders, in order
  bool json = false;
  bool quiet = false;  // only the files with a finding, of any severity
  bool play = true;    // play every song, when the program has libgme
  double seconds = 3.0;
  bool secondsGiven = false;
  int jobs = 0;            // play checks at once; 0: one per processor
  double timeLimit = 0.0;  // seconds a play check may take; 0: kDefaultTimeLimitBase + seconds
  // The hints kestrune gives a person beside the report of a script that does not build: part
  // of the text report unless the environment's KESTRUNE_HINTS is "0". Not a command-line option.
  bool hints = true;
  std::string wav;  // --wav OUT.wav
  int track = 0;    // --track N: the song, from 0 as the reports count them
  // The song lengths found by emulation (--length), and how the search runs. Frames are 1/50 s
  // (base/notation.h).
  bool length = false;
  std::uint32_t loops = 2;             // --loops N: periods in a suggested length
  FrameCount fadeFrames = 250;         // --fade S
  FrameCount silenceFrames = 150;      // --silence S: silent frames that end a song
  FrameCount windowFrames = 45000;     // --window M:SS
  std::uint32_t frameTstates = 70938;  // --frame-tstates N
  // --compare A B: the frames compared (--frames N); 0: each song's found length. --duplicates:
  // the frames fingerprinted; 0: kDefaultFingerprintFrames.
  std::uint32_t compareFrames = 0;
};

inline constexpr double kMaxSeconds = 3600.0;
inline constexpr double kDefaultTimeLimitBase = 10.0;
inline constexpr int kMaxJobs = 1024;
// The bounds of the length search's options, those the search accepts.
inline constexpr std::uint32_t kMaxLoops = 1000;
inline constexpr FrameCount kMaxFadeFrames = 65535;      // what the format stores
inline constexpr FrameCount kMaxWindowFrames = 1000000;  // 5:33:20
inline constexpr std::uint32_t kMinFrameTstates = 1000;
inline constexpr std::uint32_t kMaxFrameTstates = 1000000;
// A length search still running after this many seconds, and a fifth of its window's, is
// stopped: the window bounds its work, so only a fault of the emulator could make it run so long.
inline constexpr double kDefaultLengthTimeLimitBase = 60.0;

// The exit statuses of kestrune-check.
inline constexpr int kExitGood = 0;     // no error finding
inline constexpr int kExitProblem = 1;  // an error finding, or what was asked for failed
inline constexpr int kExitUsage = 2;    // the command line is wrong

// The time limit of a child process that plays or measures a song: --time-limit, else `base`
// and `seconds`.
std::chrono::milliseconds ChildTimeLimit(const CheckOptions& options, double base, double seconds);

}  // namespace kestrune::check

#endif  // KESTRUNE_CHECK_RUN_CHECK_OPTIONS_H_
