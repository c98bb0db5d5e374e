// The command line of kestrune-check.
#ifndef KESTRUNE_TOOLS_CHECK_CHECK_OPTIONS_H_
#define KESTRUNE_TOOLS_CHECK_CHECK_OPTIONS_H_

#include <optional>
#include <string>
#include <vector>

namespace kestrune::check {

struct CheckOptions {
  enum class Mode { kCheck, kWav, kHelp, kVersion };
  Mode mode = Mode::kCheck;
  std::vector<std::string> paths;  // files, scripts and folders, in order
  bool json = false;
  bool quiet = false;  // only files with a warning or an error
  bool play = true;    // play every song, when the program has libgme
  double seconds = 3.0;
  bool secondsGiven = false;
  int jobs = 0;            // play checks at once; 0: one per processor
  double timeLimit = 0.0;  // seconds a play check may take; 0: kDefaultTimeLimitBase + seconds
  std::string wav;         // --wav OUT.wav
  int track = 1;           // --track N, from 1
  // The song-length part (tools/check/length/) adds its --length options here.
};

inline constexpr double kMaxSeconds = 3600.0;
inline constexpr double kDefaultTimeLimitBase = 10.0;
inline constexpr int kMaxJobs = 1024;

struct ParsedOptions {
  std::optional<CheckOptions> options;
  std::string error;  // what is wrong with the command line, when options is absent
};

// Reads the arguments after the program's name. "--" ends the options; every word after it is a
// path.
ParsedOptions ParseCheckOptions(const std::vector<std::string>& arguments);

// The text of --help, each line ended with LF.
std::string CheckHelpText();

}  // namespace kestrune::check

#endif  // KESTRUNE_TOOLS_CHECK_CHECK_OPTIONS_H_
