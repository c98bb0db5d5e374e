/*
 * Turns the words of the command line into one CheckOptions or one error message. The table
 * kOptions gives each spelling its id and tells OptionReader which options take a value.
 * ParseCheckOptions loops over the words the reader returns, checks the values with the small
 * parsers above it, and notes in local flags what was given. Combinations are judged only after
 * the last word, so the order of the options does not matter to them. The first problem found ends
 * the reading and leaves options empty, which main tests before it uses them.
 */
#include "kestrune-check/options.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "base/notation.h"
#include "cli/option_reader.h"
#include "script/digits.h"
#include "script/time_parser.h"

namespace kestrune::check {
namespace {

// Two spellings of one option share an id, such as -q and --quiet. A new id needs a row in
// kOptions and a case in ParseCheckOptions, whose second switch has no default: an id without a
// case would be accepted and ignored.
enum OptionId {
  kHelp,
  kVersion,
  kJson,
  kListFindings,
  kQuiet,
  kNoPlay,
  kLength,
  kCompare,
  kDuplicates,
  kJobs,
  kSeconds,
  kTimeLimit,
  kWav,
  kTrack,
  kLoops,
  kFade,
  kSilence,
  kWindow,
  kFrameTstates,
  kFrames,
};

// After name and id, the first true says that the option takes a value, the second that the value
// may be joined to it, as in -j4. The size is written out: a row more than 23 does not compile, a
// row less leaves a blank one at the end.
constexpr std::array<OptionSpec, 23> kOptions = {{
    {"--help", kHelp},
    {"-h", kHelp},
    {"--version", kVersion},
    {"--json", kJson},
    {"--list-findings", kListFindings},
    {"-q", kQuiet},
    {"--quiet", kQuiet},
    {"--no-play", kNoPlay},
    {"--length", kLength},
    {"--compare", kCompare},
    {"--duplicates", kDuplicates},
    {"-j", kJobs, true, true},
    {"--jobs", kJobs, true},
    {"--seconds", kSeconds, true},
    {"--time-limit", kTimeLimit, true},
    {"--wav", kWav, true},
    {"--track", kTrack, true},
    {"--loops", kLoops, true},
    {"--fade", kFade, true},
    {"--silence", kSilence, true},
    {"--window", kWindow, true},
    {"--frame-tstates", kFrameTstates, true},
    {"--frames", kFrames, true},
}};

// Reads plain decimal digits only: a sign, a blank or empty text is refused. *out is written on
// success alone, so a default stays in place after a failure.
bool ParseCount(std::string_view text, int low, int high, int* out) {
  // Nine digits give at most 999999999, which a 32-bit int holds, so the sum in the loop cannot
  // overflow. Leading zeros count too: 007 is 7, but ten digits are refused however small their
  // value.
  if (text.empty() || text.size() > 9) return false;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value < low || value > high) return false;
  *out = value;
  return true;
}

// The times of the options are read with the script's own grammar (script/time_parser.h), kept
// to the forms the options have always taken. The grammar reads more: blanks, a sign, an
// exponent, a point without digits and texts of any length in seconds; a sign or a hexadecimal
// prefix in minutes; a fraction and 60 or more in the seconds of M:SS. The options refuse all
// of those before the grammar reads the value. Its conversion to frames is not theirs either:
// a script's minutes:seconds is rounded in 64-bit significands, halves to even, and stops at
// 65535 frames, where the options round in doubles, halves away from 0 (0.09 s is 5 frames here,
// 4 in a script), and count up to kMaxWindowFrames.

bool AllDigits(std::string_view text) {
  // True for empty text as well, which lets ReadSeconds take .5 and 5. with nothing on one side of
  // the point. Callers that need a digit must test the length themselves.
  return std::all_of(text.begin(), text.end(), IsDecimalDigit);
}

// Seconds as the options write them: 1 to 32 characters, decimal digits with at most one point
// among them and at least one digit; the value at least 0, correctly rounded as the script reads
// the seconds of a time.
std::optional<double> ReadSeconds(std::string_view text) {
  constexpr std::size_t kMaxLength = 32;
  const std::size_t point = text.find('.');
  // What is left once one point is set aside: 0 for empty text and for a lone point. A second
  // point fails AllDigits, as in 1.2.3, where 2.3 follows the first.
  const std::size_t digits = text.size() - (point == std::string_view::npos ? 0 : 1);
  // Without a point, npos makes the first substr the whole text. The part after the point is
  // tested only when there is one, since npos + 1 wraps to 0.
  if (digits == 0 || text.size() > kMaxLength || !AllDigits(text.substr(0, point)) ||
      (point != std::string_view::npos && !AllDigits(text.substr(point + 1)))) {
    return std::nullopt;
  }
  return ParseSeconds(text);
}

// A number of seconds above 0 and up to kMaxSeconds.
bool ParseSecondsAbove0(std::string_view text, double* out) {
  const std::optional<double> value = ReadSeconds(text);
  // Tested on the seconds, not on frames: 0.001 passes here, though it is far less than one frame.
  if (!value || !(*value > 0.0) || *value > kMaxSeconds) return false;
  *out = *value;
  return true;
}

// A number of seconds from 0 (or, unless `zero`, above 0) as whole frames, rounded to the
// nearest; false past `max_frames` or at 0 frames unless `zero`.
bool ParseSecondsAsFrames(std::string_view text, bool zero, FrameCount max_frames,
                          FrameCount* out) {
  const std::optional<double> value = ReadSeconds(text);
  if (!value) return false;
  // 0.02 s makes 1 frame and 1310.7 s makes 65535. The limits are tested on the rounded count:
  // 0.004 s is 0.2 of a frame, becomes 0 and passes only where `zero` allows it.
  const double frames = std::round(*value * kFramesPerSecond);
  // Compared while still a double: 32 digits can give a value far past FrameCount, and converting
  // a double that does not fit is undefined.
  if (frames > max_frames || (!zero && frames < 1.0)) return false;
  *out = static_cast<FrameCount>(frames);
  return true;
}

// A time "M:SS" (1 to 9 digits of minutes, then two digits of seconds below 60) as frames, from
// 1 frame up to `max_frames`.
bool ParseMinutesSeconds(std::string_view text, FrameCount max_frames, FrameCount* out) {
  constexpr std::size_t kMaxMinuteDigits = 9;
  const std::size_t colon = text.find(':');
  // npos is ruled out first, before colon is used in sums and substr. The length test leaves
  // exactly two characters after the colon, so 1:5 and 1:005 are refused.
  if (colon == std::string_view::npos || colon == 0 || colon > kMaxMinuteDigits ||
      text.size() != colon + 3 || !AllDigits(text.substr(0, colon)) ||
      !AllDigits(text.substr(colon + 1))) {
    return false;
  }
  const std::optional<std::int32_t> minutes = ParseMinutes(text.substr(0, colon));
  const std::optional<double> seconds = ParseSeconds(text.substr(colon + 1));
  // Two digits can still say 60 to 99: 1:75 is refused, not read as 2:15.
  if (!minutes || !seconds || *seconds >= 60.0) return false;
  // 1:30 gives (1 * 60 + 30) * 50 = 4500 frames. Nine digits of minutes can make about
  // 3000000000000, past 32 bits, so the sum is done in 64 bits before the limit is tested.
  const std::uint64_t frames =
      (static_cast<std::uint64_t>(*minutes) * 60 + static_cast<std::uint64_t>(*seconds)) *
      kFramesPerSecond;
  if (frames < 1 || frames > max_frames) return false;
  *out = static_cast<FrameCount>(frames);
  return true;
}

// Leaves options empty, which marks the result as an error. The message goes without the program's
// name, since UsageError in main adds it.
ParsedOptions Fail(std::string message) {
  ParsedOptions parsed;
  parsed.error = std::move(message);
  return parsed;
}

}  // namespace

// An option with a value that is given twice keeps the last one. Values are checked even beside
// --help, so --help --jobs x ends in an error, not in the help.
ParsedOptions ParseCheckOptions(const std::vector<std::string>& arguments) {
  CheckOptions options;
  bool wav = false;
  // Needs a flag of its own because 0 is a valid track: the number alone cannot tell whether
  // --track was given.
  bool track_given = false;
  bool list_findings = false;
  std::string other_option;  // the first option besides --json and --list-findings, as given
  bool compare = false;
  bool duplicates = false;
  bool frames_given = false;
  std::string length_option;  // the first option of the length search given, for its error
  OptionReader reader(arguments, kOptions);
  for (CommandWord word; reader.Next(word);) {
    // Here continue goes on to the next word, while break only leaves the switch, so nothing but a
    // known option reaches the code below.
    switch (word.kind) {
      case CommandWord::Kind::kOperand:
        options.paths.push_back(word.word);
        continue;
      case CommandWord::Kind::kUnknownOption:
        return Fail("unknown option " + word.word);
      case CommandWord::Kind::kMissingValue:
        return Fail(word.word + " needs a value");
      case CommandWord::Kind::kOption:
        break;
    }
    const std::string& name = word.word;
    const std::string& value = word.value;
    switch (word.id) {
      case kHelp:
        options.mode = CheckOptions::Mode::kHelp;
        continue;
      case kVersion:
        // --help wins in either order: after --version it overwrites the mode, and before it this
        // test keeps the mode.
        if (options.mode != CheckOptions::Mode::kHelp) options.mode = CheckOptions::Mode::kVersion;
        continue;
      case kJson:
        options.json = true;
        continue;
      case kListFindings:
        list_findings = true;
        continue;
      default:
        break;
    }
    // --help, --version, --json and --list-findings have already gone on to the next word, so they
    // never land here. A joined value is kept as typed, so the error can say -j4.
    if (other_option.empty()) other_option = word.joined ? name + value : name;
    switch (word.id) {
      case kQuiet:
        options.quiet = true;
        break;
      case kNoPlay:
        options.play = false;
        break;
      case kLength:
        options.length = true;
        break;
      case kCompare:
        compare = true;
        break;
      case kDuplicates:
        duplicates = true;
        break;
      case kJobs:
        // main takes a count of 0 or less as one job per processor, so 0 is refused as a number
        // here. The error uses name because both -j and --jobs arrive here.
        if (!ParseCount(value, 1, kMaxJobs, &options.jobs)) {
          return Fail(name + " needs a number of processes from 1 to " + std::to_string(kMaxJobs) +
                      ", not '" + value + "'");
        }
        break;
      case kSeconds:
        // The limit in this message is typed as text, like most of those below. A change of
        // kMaxSeconds must be carried into the messages and the help by hand.
        if (!ParseSecondsAbove0(value, &options.seconds)) {
          return Fail("--seconds needs a number of seconds above 0 and up to 3600, not '" + value +
                      "'");
        }
        // The help states two defaults, 3 seconds for the play checks and the song's length or 10
        // for --wav, so the value alone does not show whether it was given.
        options.secondsGiven = true;
        break;
      case kTimeLimit:
        if (!ParseSecondsAbove0(value, &options.timeLimit)) {
          return Fail("--time-limit needs a number of seconds above 0 and up to 3600, not '" +
                      value + "'");
        }
        break;
      case kLoops: {
        int loops = 0;
        if (!ParseCount(value, 1, static_cast<int>(kMaxLoops), &loops)) {
          return Fail("--loops needs a number of loop periods from 1 to 1000, not '" + value + "'");
        }
        options.loops = static_cast<std::uint32_t>(loops);
        break;
      }
      case kFade:
        // Of the times read here only the fade may be 0.
        if (!ParseSecondsAsFrames(value, true, kMaxFadeFrames, &options.fadeFrames)) {
          return Fail("--fade needs a number of seconds from 0 to 1310.7, not '" + value + "'");
        }
        break;
      case kSilence:
        if (!ParseSecondsAsFrames(value, false, kMaxWindowFrames, &options.silenceFrames)) {
          return Fail("--silence needs a number of seconds from 0.02 to 20000, not '" + value +
                      "'");
        }
        break;
      case kWindow:
        // 333:20 is 20000 seconds, or 1000000 frames: the same limit that --silence states in
        // seconds and --frames in frames.
        if (!ParseMinutesSeconds(value, kMaxWindowFrames, &options.windowFrames)) {
          return Fail("--window needs a time M:SS from 0:01 to 333:20, not '" + value + "'");
        }
        break;
      case kFrameTstates: {
        int tstates = 0;
        if (!ParseCount(value, static_cast<int>(kMinFrameTstates),
                        static_cast<int>(kMaxFrameTstates), &tstates)) {
          return Fail("--frame-tstates needs a number of T-states from 1000 to 1000000, not '" +
                      value + "'");
        }
        options.frameTstates = static_cast<std::uint32_t>(tstates);
        break;
      }
      case kFrames: {
        int frames = 0;
        if (!ParseCount(value, 1, static_cast<int>(kMaxWindowFrames), &frames)) {
          return Fail("--frames needs a number of frames from 1 to 1000000, not '" + value + "'");
        }
        options.compareFrames = static_cast<std::uint32_t>(frames);
        frames_given = true;
        break;
      }
      case kWav:
        // The other values need no such test, as their parsers refuse empty text.
        if (value.empty()) return Fail("--wav needs the name of the WAV file to write");
        options.wav = value;
        wav = true;
        break;
      case kTrack:
        if (!ParseCount(value, 0, 255, &options.track)) {
          return Fail("--track needs a song number from 0 to 255, not '" + value + "'");
        }
        track_given = true;
        break;
    }
    // Only the first one is kept, and it is judged after the loop because --length may still
    // follow.
    if (length_option.empty() && (word.id == kLoops || word.id == kFade || word.id == kSilence ||
                                  word.id == kWindow || word.id == kFrameTstates)) {
      length_option = name;
    }
  }
  // Returns before any combination is judged, so --help works without a file and beside options
  // that exclude each other.
  if (options.mode == CheckOptions::Mode::kHelp || options.mode == CheckOptions::Mode::kVersion) {
    ParsedOptions parsed;
    parsed.options = std::move(options);
    return parsed;
  }
  if (list_findings) {
    if (!other_option.empty()) {
      return Fail("--list-findings goes with --json only, not " + other_option);
    }
    if (!options.paths.empty()) return Fail("--list-findings takes no file");
    options.mode = CheckOptions::Mode::kListFindings;
    ParsedOptions parsed;
    parsed.options = std::move(options);
    return parsed;
  }
  if (track_given && !wav) return Fail("--track goes with --wav");
  if (frames_given && !compare && !duplicates) {
    return Fail("--frames goes with --compare or --duplicates");
  }
  // Each mode's branch returns at once and skips the tests after it. This one comes before
  // --compare, so the two together get this error.
  if (duplicates) {
    if (compare || wav || options.quiet || options.length) {
      return Fail("--duplicates makes no other report: no --compare, --wav, -q or --length");
    }
    if (options.paths.empty()) return Fail("no file given");
    options.mode = CheckOptions::Mode::kDuplicates;
    ParsedOptions parsed;
    parsed.options = std::move(options);
    return parsed;
  }
  if (compare) {
    // Operands are counted, not files: the same file may be named twice to compare two of its
    // songs.
    if (options.paths.size() != 2) return Fail("--compare compares two songs, FILE[:SONG] each");
    if (wav || options.quiet) return Fail("--compare makes no other report: no --wav or -q");
    options.mode = CheckOptions::Mode::kCompare;
    ParsedOptions parsed;
    parsed.options = std::move(options);
    return parsed;
  }
  // --compare and --duplicates have returned by now, so --compare --window 1:00 is accepted
  // without --length.
  if (!length_option.empty() && !options.length) return Fail(length_option + " goes with --length");
  if (wav) {
    if (options.paths.size() != 1) return Fail("--wav renders one file, given once");
    // As the options of the length search need --length, refusing --length here keeps them all
    // away from --wav.
    if (options.json || options.quiet || options.length) {
      return Fail("--wav prints no report: no --json, -q or --length");
    }
    options.mode = CheckOptions::Mode::kWav;
  } else if (options.paths.empty()) {
    return Fail("no file given");
  }
  ParsedOptions parsed;
  parsed.options = std::move(options);
  return parsed;
}

std::string CheckHelpText() {
  // A raw string prints its blanks and line ends as they stand, and ends at the first closing
  // parenthesis followed directly by a double quote, so that pair must not occur in the text.
  // Defaults are typed by hand and must follow the code: for the 15:00 window the time limit of a
  // length search comes to 60 + 900 / 5 = 240 seconds, with the fifth worked out in main.
  return R"(Usage: kestrune-check [OPTIONS] FILE.ay|SCRIPT.ini|FOLDER...
       kestrune-check --wav OUT.wav [--track N] [--seconds S] FILE.ay|SCRIPT.ini
       kestrune-check --list-findings [--json]
       kestrune-check --compare [--json] [--frames N] A.ay[:SONG] B.ay[:SONG]
       kestrune-check --duplicates [--json] [--frames N] FOLDER|FILE.ay...
       kestrune-check --help | -h | --version

Inspects ZX Spectrum music files in the ZXAYEMUL format (.ay): what each holds
(versions, texts, songs, registers, entry points, blocks and their memory), the
compatibility findings (which players will refuse or misplay it, each with a
stable code and a severity: error, warning or note), with libgme what playing
each song for a few seconds shows, and with --length how long each song plays,
found by running its code. A folder stands for the .ay files under it, in name
order. A name ending in .ini is a description script, built in memory exactly as
kestrune would build it, then inspected.

Options:
  --json            one JSON object per file per line instead of text
  -q, --quiet       only the files with findings (errors, warnings or notes)
  --no-play         no play checks, only structure and findings
  --seconds S       play each song S seconds (default 3; up to 3600)
  -j N, --jobs N    N play checks or length searches at once, each in a child
                    process (default: one per processor)
  --time-limit S    a play check still running after S seconds is stopped and
                    reported as player-hang (default 10 + the seconds played);
                    with --length also a length search (default 60 + a fifth
                    of the window), reported as length-hang
  --list-findings   print the table of findings, one row a line: severity,
                    code, meaning and players (with --json, as JSON)
  --wav OUT.wav     render S seconds (default: the song's length, or 10) of
                    track N (default 0, the first song; counted from 0 as the
                    reports count songs) to a 16-bit stereo WAV file at 44100 Hz

Song lengths, found by running each song's Z80 code (with libz80ex):
  --length          find how each song ends: a loop (its intro and period, and
                    whether the whole machine repeats or only the sound), a
                    silence, a runaway, or none within the window; suggest a
                    songlength and fadelength (for a script: the lines to put in)
  --loops N         a looping song's suggested length: its intro and N periods
                    (default 2; 1 to 1000)
  --fade S          the fade after a loop, in seconds (default 5; 0 to 1310.7)
  --silence S       this many seconds of silence end a song (default 3)
  --window M:SS     the search stops after this much of the song (default 15:00;
                    up to 333:20)
  --frame-tstates N T-states between two interrupts (default 70938, libgme's;
                    69888 for the 48K Spectrum, 71680 for the Pentagon)

Songs compared by what a listener hears (with libz80ex):
  --compare         whether the two songs given (FILE or FILE:SONG, SONG from
                    0; a script is built in memory) play the same: from the
                    start, after an offset, but for a stretch, or different
                    from a frame on; exit status 0 when the same, 1 when not
  --frames N        compare N frames (default: each song's found length, at
                    most the window); --window and --frame-tstates apply too
  --duplicates      group the songs of all files given that play the same
                    music, by a fingerprint of N frames (--frames, default
                    1500) from each song's first sound, on -j threads

Exit status:
  0  no file has an error finding
  1  a file has one (a file that cannot be read or a script that does not build
     counts as one), standard output could not take the report, or the WAV
     file could not be made
  2  wrong arguments

Manual: man kestrune-check, or docs/kestrune-check.1 in the source.
)";
}

}  // namespace kestrune::check
