/*
 * Reads the command line of kestrune-unpack into one UnpackArguments and holds its usage and help
 * texts. --help and --version are handled ahead of the option reader; other command lines go
 * through it word by word, and the first word that breaks a rule ends the parsing with a usage
 * error. The action to unpack is set only at the end, once a FILE is known and yields a name for
 * the script.
 */
#include "kestrune-unpack/options.h"

#include <array>
#include <utility>

#include "cli/option_reader.h"

namespace kestrune {
namespace {

enum OptionId { kFolder, kForce, kLossy, kVerify };

constexpr std::array<OptionSpec, 4> kOptions = {{
    {"-o", kFolder, true},
    {"--force", kForce},
    {"--lossy", kLossy},
    {"--verify", kVerify},
}};

}  // namespace

UnpackArguments ParseUnpackArguments(const std::vector<std::string>& arguments) {
  UnpackArguments parsed;
  // Captures parsed by reference and returns a copy of it, so a single return statement both
  // records the error and ends the parsing.
  const auto fail = [&](std::string error) {
    parsed.action = UnpackArguments::Action::kUsageError;
    parsed.error = std::move(error);
    return parsed;
  };
  // These count only as the sole word. Beside others they reach the reader, whose table lacks
  // them, and "--help FILE.ay" ends as an unknown option.
  if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
    parsed.action = UnpackArguments::Action::kHelp;
    return parsed;
  }
  if (arguments.size() == 1 && arguments[0] == "--version") {
    parsed.action = UnpackArguments::Action::kVersion;
    return parsed;
  }
  bool have_input = false;
  bool have_folder = false;
  OptionReader reader(arguments, kOptions);
  for (CommandWord word; reader.Next(word);) {
    switch (word.kind) {
      case CommandWord::Kind::kUnknownOption:
        return fail("unknown option " + word.word);
      case CommandWord::Kind::kMissingValue:  // only -o takes one
        // With "-o a -o" the repetition is what gets reported, ahead of the missing folder.
        if (have_folder) return fail("-o given twice");
        return fail("-o needs a folder");
      case CommandWord::Kind::kOperand:
        if (have_input) return fail("more than one FILE");
        parsed.options.input = word.word;
        // A flag, not input.empty(), records that FILE was seen, so an empty word counts as one
        // too and a second is still refused.
        have_input = true;
        break;
      case CommandWord::Kind::kOption:
        switch (word.id) {
          case kFolder:
            if (have_folder) return fail("-o given twice");
            parsed.options.folder = word.value;
            // Refusing an empty name keeps an empty folder in the options free to mean that -o was
            // not given.
            if (parsed.options.folder.empty()) return fail("-o needs a folder, not an empty name");
            have_folder = true;
            break;
          case kForce:
            parsed.options.force = true;
            break;
          case kLossy:
            parsed.options.lossy = true;
            break;
          case kVerify:
            parsed.options.verify = true;
            break;
        }
        break;
    }
  }
  if (!have_input) return fail("no FILE given");
  // Checked while still reading arguments, because the script and the default folder are both
  // named after FILE.
  if (UnpackName(parsed.options.input).empty()) {
    return fail("the name of " + parsed.options.input + " gives no NAME for the script");
  }
  parsed.action = UnpackArguments::Action::kUnpack;
  return parsed;
}

std::string UnpackUsageText() {
  return "Usage: kestrune-unpack FILE.ay [-o DIR] [--force] [--lossy] [--verify]\n"
         "       kestrune-unpack --help | -h | --version\n";
}

std::string UnpackHelpText() {
  return UnpackUsageText() + R"(
Turns the ZXAYEMUL file FILE.ay back into the description script DIR/NAME.ini
and the block files beside it, so that "cd DIR && kestrune NAME.ini" builds
DIR/NAME.ay again. NAME is FILE's name without ".ay"; DIR is NAME in the
current folder unless -o gives it, and is made when it does not exist. The
block files are named from their song, block and load address, like
song00-block0-8000.bin; blocks that load the same bytes of the file share one.

Every field that a script cannot say as the file has it (a song length of 0,
a text with a CR or with blanks at its ends, a block cut by the end of the
file, ...) is reported on a line of its own, and nothing is written unless
--lossy is given. Bytes that nothing in the file points to are reported and
left out.

  -o DIR     write into DIR
  --force    replace plain files that exist (never folders, links or FILE)
  --lossy    write what players make of each field reported
  --verify   build the written script and compare the result with FILE.ay
             (after --lossy, with FILE.ay as --lossy said it writes it):
             identical, equivalent (only the layout differs) or different

Exit status:
  0  written (with --verify: identical or equivalent), or --help or --version
  1  nothing written (a report says why), a failed file operation, with
     --verify a file that differs or does not build, or a report that
     standard output cannot take
  2  wrong arguments

Manual: man kestrune-unpack, or docs/kestrune-unpack.1 in the source.
)";
}

}  // namespace kestrune
