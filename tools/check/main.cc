// kestrune-check: opens an .ay file with libgme and tells what a player will make of it, or
// renders one of its tracks to a WAV file to be listened to.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "audio_analysis.h"
#include "gme_player.h"
#include "wav_file.h"

namespace {

using kestrune::check::GmePlayer;

constexpr int kExitGood = 0;
constexpr int kExitProblem = 1;
constexpr int kExitUsage = 2;

constexpr double kDefaultReportSeconds = 3.0;
constexpr double kDefaultWavSeconds = 10.0;  // for a track whose length libgme does not know
constexpr double kMaxSeconds = 3600.0;
constexpr double kToneWindowSeconds = 0.1;

const char kUsage[] =
    "Usage: kestrune-check [--seconds S] FILE.ay\n"
    "       kestrune-check --wav OUT.wav [--track N] [--seconds S] FILE.ay\n"
    "Without --wav, prints for every track of FILE.ay its name, author, comment and length as\n"
    "libgme reads them, whether it starts and whether it sounds in its first S seconds\n"
    "(default 3). With --wav, renders S seconds (default: the track's length) of track N\n"
    "(default 1, the first) to OUT.wav, 16-bit stereo at 44100 Hz.\n";

struct Options {
  std::string file;
  std::string wav;
  int track = 1;
  std::optional<double> seconds;
};

int UsageError(const std::string& message) {
  std::cerr << "kestrune-check: " << message << "\n" << kUsage;
  return kExitUsage;
}

bool ParseInt(std::string_view text, int* out) {
  if (text.empty() || text.size() > 9) return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  *out = value;
  return true;
}

bool ParseSeconds(const std::string& text, double* out) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (text.empty() || end != text.c_str() + text.size() || !(value > 0.0) || value > kMaxSeconds) {
    return false;
  }
  *out = value;
  return true;
}

// Parses the command line; returns an exit status when the run should end at once.
std::optional<int> ParseOptions(int argc, char** argv, Options* options) {
  std::vector<std::string> args(argv + 1, argv + argc);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return kExitGood;
    }
    const bool takesValue = arg == "--wav" || arg == "--track" || arg == "--seconds";
    if (takesValue) {
      if (i + 1 == args.size()) return UsageError(arg + " needs a value");
      const std::string& value = args[++i];
      if (arg == "--wav") {
        options->wav = value;
      } else if (arg == "--track") {
        if (!ParseInt(value, &options->track) || options->track < 1) {
          return UsageError("--track needs a track number from 1 on, not '" + value + "'");
        }
      } else {
        double seconds = 0.0;
        if (!ParseSeconds(value, &seconds)) {
          return UsageError("--seconds needs a number of seconds above 0 and up to 3600, not '" +
                            value + "'");
        }
        options->seconds = seconds;
      }
    } else if (arg.size() > 1 && arg[0] == '-') {
      return UsageError("unknown option " + arg);
    } else if (options->file.empty()) {
      options->file = arg;
    } else {
      return UsageError("only one file can be checked at a time");
    }
  }
  if (options->file.empty()) return UsageError("no file given");
  return std::nullopt;
}

std::string FormatLength(int ms) {
  if (ms < 0) return "none given";
  char text[64];
  std::snprintf(text, sizeof text, "%d:%05.2f (%d frames of 1/50 s)", ms / 60000,
                (ms % 60000) / 1000.0, ms / 20);
  return text;
}

std::string Describe(const std::string& text) { return text.empty() ? "(empty)" : text; }

// Prints the report of one track; returns whether it started and sounded without a warning.
bool ReportTrack(GmePlayer& player, int track, double seconds) {
  std::cout << "Track " << track + 1 << "\n";
  std::string error;
  std::optional<kestrune::check::TrackInfo> info = player.Info(track, &error);
  if (!info) {
    std::cout << "  info:     libgme error: " << error << "\n";
    return false;
  }
  std::cout << "  name:     " << Describe(info->song) << "\n"
            << "  author:   " << Describe(info->author) << "\n"
            << "  comment:  " << Describe(info->comment) << "\n"
            << "  length:   " << FormatLength(info->lengthMs) << "\n";
  kestrune::check::StartResult start = player.Start(track);
  if (!start.started()) {
    std::cout << "  starts:   no: " << start.error << "\n";
    return false;
  }
  std::cout << "  starts:   yes\n";
  kestrune::check::StereoSound sound = player.Render(seconds, &error);
  std::string warning = start.warning;
  if (!error.empty()) warning += (warning.empty() ? "" : "; ") + ("rendering stopped: " + error);
  std::cout << "  warnings: " << (warning.empty() ? "none" : warning) << "\n";
  const std::vector<double> mono = kestrune::check::ToMono(sound);
  const double level = kestrune::check::RmsLevelDb(mono);
  const bool sounds = level > kestrune::check::kSilenceLevelDb;
  char text[160];
  if (sounds) {
    const double tone = kestrune::check::DominantFrequency(
        kestrune::check::Window(mono, 0,
                                std::lround(kToneWindowSeconds * kestrune::check::kSampleRate)),
        kestrune::check::kSampleRate);
    std::snprintf(text, sizeof text,
                  "yes, level %.1f dBFS over %.2f s, strongest tone in the first %.1f s: %.1f Hz",
                  level, seconds, kToneWindowSeconds, tone);
  } else {
    std::snprintf(text, sizeof text, "no, silent over %.2f s", seconds);
  }
  std::cout << "  sounds:   " << text << "\n";
  return sounds && warning.empty();
}

int Report(GmePlayer& player, const Options& options) {
  const int count = player.TrackCount();
  std::cout << options.file << ": " << Describe(player.SystemName()) << ", " << count
            << (count == 1 ? " track\n" : " tracks\n");
  bool good = count > 0;
  for (int track = 0; track < count; ++track) {
    good = ReportTrack(player, track, options.seconds.value_or(kDefaultReportSeconds)) && good;
  }
  return good ? kExitGood : kExitProblem;
}

int RenderWav(GmePlayer& player, const Options& options) {
  const int count = player.TrackCount();
  if (options.track > count) {
    std::cerr << "kestrune-check: " << options.file << " has " << count
              << (count == 1 ? " track" : " tracks") << ", no track " << options.track << "\n";
    return kExitUsage;
  }
  const int track = options.track - 1;
  double seconds = kDefaultWavSeconds;
  std::string error;
  if (options.seconds) {
    seconds = *options.seconds;
  } else if (std::optional<kestrune::check::TrackInfo> info = player.Info(track, &error);
             info && info->lengthMs > 0) {
    seconds = info->lengthMs / 1000.0;
  }
  kestrune::check::StartResult start = player.Start(track);
  if (!start.started()) {
    std::cerr << "kestrune-check: track " << options.track << " does not start: " << start.error
              << "\n";
    return kExitProblem;
  }
  if (!start.warning.empty()) {
    std::cerr << "kestrune-check: warning from libgme: " << start.warning << "\n";
  }
  kestrune::check::StereoSound sound = player.Render(seconds, &error);
  if (!error.empty()) std::cerr << "kestrune-check: libgme stopped early: " << error << "\n";
  if (!kestrune::check::WriteWav(options.wav, sound, kestrune::check::kSampleRate, &error)) {
    std::cerr << "kestrune-check: " << error << "\n";
    return kExitUsage;
  }
  std::printf("%s: track %d, %.2f s, 44100 Hz stereo\n", options.wav.c_str(), options.track,
              static_cast<double>(sound.frames()) / kestrune::check::kSampleRate);
  return start.warning.empty() ? kExitGood : kExitProblem;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (std::optional<int> status = ParseOptions(argc, argv, &options)) return *status;
  std::string error;
  std::optional<GmePlayer> player = GmePlayer::OpenFile(options.file, &error);
  if (!player) {
    std::cerr << "kestrune-check: " << options.file << ": " << error << "\n";
    return kExitProblem;
  }
  return options.wav.empty() ? Report(*player, options) : RenderWav(*player, options);
}
