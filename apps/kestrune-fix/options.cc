/*
 * Reads the command line into one FixOptions or one error message. ParseFixOptions takes the words
 * from OptionReader in order, keeps operands as inputs and hands each option to ReadOption, which
 * stores its value or returns what is wrong with it. Rules that join several options are tested
 * after the last word, and only for a run that mends, not for the help or the version. The
 * result's options are filled in at the very end, so they are empty after any error.
 */
#include "kestrune-fix/options.h"

#include <array>
#include <charconv>
#include <string_view>
#include <utility>

#include "cli/option_reader.h"

namespace kestrune::fix {
namespace {

// Spellings such as -n and --dry-run share an id and thus one case in ReadOption. Its messages for
// -o and -j name the short form even when the long one was typed.
enum OptionId {
  kHelp,
  kVersion,
  kOutput,
  kInPlace,
  kNoBackup,
  kDryRun,
  kJson,
  kQuiet,
  kJobs,
  kLengths,
  kTexts,
};

// No value is joined to its option: "-j4" is an unknown option.
constexpr std::array<OptionSpec, 16> kOptions = {{
    {"-h", kHelp},
    {"--help", kHelp},
    {"--version", kVersion},
    {"-o", kOutput, true},
    {"--output", kOutput, true},
    {"--in-place", kInPlace},
    {"--no-backup", kNoBackup},
    {"-n", kDryRun},
    {"--dry-run", kDryRun},
    {"--json", kJson},
    {"-q", kQuiet},
    {"--quiet", kQuiet},
    {"-j", kJobs, true},
    {"--jobs", kJobs, true},
    {"--lengths", kLengths, true},
    {"--texts", kTexts, true},
}};

// The whole text must be one number: from_chars stops at the x of 4x, so end falls short, and it
// takes no blank or plus sign. -3 is read and then fails `low`; a number too big for int gives an
// error code. value may already hold a number out of range when this returns false, so the caller
// must not go on to use it.
bool ParseNumber(std::string_view text, int& value, int low, int high) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value >= low && value <= high;
}

// The error of the first wrong word; empty when the word is read into `options`.
std::string ReadOption(const CommandWord& word, FixOptions& options) {
  const std::string& value = word.value;
  switch (word.id) {
    case kHelp:
      // --help and --version overwrite each other, so the last one given decides.
      options.mode = FixOptions::Mode::kHelp;
      break;
    case kVersion:
      options.mode = FixOptions::Mode::kVersion;
      break;
    case kOutput:
      options.output = value;
      // ParseFixOptions takes an empty output to mean that no -o was given, so an empty name must
      // not get past this point.
      if (value.empty()) return "-o needs a file or folder name";
      break;
    case kInPlace:
      options.inPlace = true;
      break;
    case kNoBackup:
      options.backup = false;
      break;
    case kDryRun:
      options.dryRun = true;
      break;
    case kJson:
      options.json = true;
      break;
    case kQuiet:
      options.quiet = true;
      break;
    case kJobs:
      if (!ParseNumber(value, options.jobs, 1, 1024)) {
        return "-j takes a number from 1 to 1024, not '" + value + "'";
      }
      break;
    case kLengths: {
      const auto choice = ChoiceNamed<LengthChoice>(kLengthChoiceNames, value);
      // The accepted words are typed into this message, so a change to kLengthChoiceNames must be
      // made here and in the help too.
      if (!choice) return "--lengths takes zero, all or none, not '" + value + "'";
      options.mend.lengths = *choice;
      break;
    }
    case kTexts: {
      const auto choice = ChoiceNamed<TextChoice>(kTextChoiceNames, value);
      if (!choice) return "--texts takes keep or ascii, not '" + value + "'";
      options.mend.texts = *choice;
      break;
    }
  }
  return std::string();
}

}  // namespace

ParsedFixOptions ParseFixOptions(const std::vector<std::string>& arguments) {
  ParsedFixOptions parsed;
  FixOptions options;
  OptionReader reader(arguments, kOptions);
  for (CommandWord word; reader.Next(word);) {
    switch (word.kind) {
      case CommandWord::Kind::kOperand:
        options.inputs.push_back(word.word);
        continue;
      case CommandWord::Kind::kUnknownOption:
        parsed.error = "unknown option " + word.word;
        return parsed;
      case CommandWord::Kind::kMissingValue:
        parsed.error = word.word + " needs a value";
        return parsed;
      case CommandWord::Kind::kOption:
        break;
    }
    // An empty string means success. After an error the half-filled local options are dropped,
    // because they are moved into parsed only at the end.
    parsed.error = ReadOption(word, options);
    if (!parsed.error.empty()) return parsed;
  }
  if (options.mode == FixOptions::Mode::kFix) {
    if (options.inputs.empty()) {
      parsed.error = "no .ay file or folder named";
      return parsed;
    }
    if (options.inPlace && !options.output.empty()) {
      parsed.error = "-o and --in-place exclude each other";
      return parsed;
    }
    // Tested after the loop, so --no-backup may come before --in-place.
    if (!options.backup && !options.inPlace) {
      parsed.error = "--no-backup goes only with --in-place";
      return parsed;
    }
  }
  parsed.options = std::move(options);
  return parsed;
}

std::string FixHelpText() {
  // The compiler joins these literals into one, so each line must carry its own line end or it
  // would run into the next. The range of -j, 1 to 1024, appears only in ReadOption's error.
  return "Usage: kestrune-fix [OPTION]... FILE.ay|FOLDER... [-o OUT | --in-place]\n"
         "Mends .ay files so that every player plays them as libgme does, and proves the music\n"
         "unchanged: every song of the mended file sounds the same as the input's, frame for\n"
         "frame, over its length and fade (3 minutes where the length was 0). A file whose\n"
         "proof fails is never written.\n"
         "\n"
         "  -o OUT           write the mended files there: a file for one input, else a folder,\n"
         "                   where a walked file keeps its path under the folder named; a file\n"
         "                   with nothing to mend is copied as it is; nothing is replaced\n"
         "  --in-place       replace each mended file, keeping the original as FILE.ay.orig\n"
         "  --no-backup      with --in-place: keep no .orig\n"
         "  -n, --dry-run    say what would change, and write nothing (as a run without\n"
         "                   -o or --in-place does)\n"
         "  --lengths WHICH  zero (default): a song length of 0 gets the length found by\n"
         "                   emulation; all: every song does; none: lengths stay as they are\n"
         "  --texts HOW      keep (default): texts stay; ascii: their plain ASCII form\n"
         "  --json           one JSON object per file per line\n"
         "  -q, --quiet      report only files that change or that could not be mended\n"
         "  -j N             mend N files at once (default: one per processor)\n"
         "  -h, --help       print this help and exit\n"
         "  --version        print the version and the parts built in, and exit\n"
         "\n"
         "Folders stand for the .ay files under them, walked in name order.\n"
         "Exit status: 0 when every file is mended or needs nothing, 1 when one could not be\n"
         "mended, read or written, 2 for wrong arguments.\n"
         "The manual: man kestrune-fix\n";
}

}  // namespace kestrune::fix
