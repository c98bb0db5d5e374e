/*
 * Turns the words of the command line into one RipArguments, and holds the usage and help texts
 * printed for it. The option table gives each spelling an id and says whether a value follows;
 * OptionReader walks the words by that table, and the parser checks each value as it comes and
 * stores it. The first wrong word ends the parsing with a usage error. Rules between options wait
 * until all words are read, so --songs may stand before --init.
 */
#include "kestrune-rip/rip_options.h"

#include <array>
#include <charconv>
#include <utility>

#include "cli/option_reader.h"
#include "rip/stub_code.h"

namespace kestrune::rip {

namespace {

enum OptionId {
  kHelp,
  kVersion,
  kJson,
  kForce,
  kFolder,
  kRom,
  kFrames,
  kVerifyFrames,
  kInit,
  kSongs,
  kName,
  kAuthor,
  kMisc,
};

// No value is joined to its option.
constexpr std::array<OptionSpec, 14> kOptions = {{
    {"--help", kHelp},
    {"-h", kHelp},
    {"--version", kVersion},
    {"--json", kJson},
    {"--force", kForce},
    {"-o", kFolder, true},
    {"--rom", kRom, true},
    {"--frames", kFrames, true},
    {"--verify-frames", kVerifyFrames, true},
    {"--init", kInit, true},
    {"--songs", kSongs, true},
    {"--name", kName, true},
    {"--author", kAuthor, true},
    {"--misc", kMisc, true},
}};

// from_chars skips no blanks, takes no sign for an unsigned value and reports overflow, so
// requiring the whole text to be consumed leaves plain decimal digits: "1500" passes, "1500x"
// stops at the x and "4294967296" is out of range. On failure out is untouched.
bool ParseCount(const std::string& text, std::uint32_t low, std::uint32_t high,
                std::uint32_t& out) {
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) {
    return false;
  }
  out = value;
  return true;
}

// A text a script can say: no control characters (a CR ends a line, 26 the script), no blanks at
// its ends (the script reader drops them).
bool SayableText(const std::string& text) {
  for (const char c : text) {
    // Where char is signed, a byte of 0x80 or more is negative and would count as a control
    // character without the cast, which would refuse accented letters in UTF-8.
    if (static_cast<unsigned char>(c) < 0x20) return false;
  }
  // front() and back() must not be called on an empty string, so that case comes first; an empty
  // text is allowed.
  return text.empty() || (text.front() != ' ' && text.back() != ' ');
}

// An address as scripts write one: decimal, or hexadecimal after "#", "$" or "0x".
bool ParseAddress(const std::string& text, std::uint16_t& out) {
  std::string digits = text;
  int base = 10;
  // from_chars does not know these prefixes, so they are cut off by hand and select base 16.
  // "#C000" becomes "C000" and gives 49152; a bare "C000" is read as decimal and fails at the C.
  for (const char* prefix : {"#", "$", "0x", "0X"}) {
    if (digits.rfind(prefix, 0) == 0) {
      digits = digits.substr(std::string(prefix).size());
      base = 16;
      break;
    }
  }
  unsigned value = 0;
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  // A prefix with nothing after it is refused, and so is 65536 or "#10000", which no longer fits
  // the 16 bits of out.
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
      value > 0xFFFF) {
    return false;
  }
  out = static_cast<std::uint16_t>(value);
  return true;
}

}  // namespace

std::string RipUsageText() {
  return "usage: kestrune-rip SNAPSHOT [-o DIR] [--frames N] [--verify-frames N] [--rom FILE]\n"
         "                   [--init ADDR [--songs N]] [--name TEXT] [--author TEXT] [--misc "
         "TEXT]\n"
         "                   [--json] [--force]\n";
}

std::string RipHelpText() {
  // The defaults quoted in this text are not set by the parser, which leaves RipOptions as it came
  // when an option is absent; a changed default has to be changed here too.
  return RipUsageText() +
         "\n"
         "Rips the AY music of a running game from its snapshot (.z80, .sna, .szx; 16K/48K, 128K,\n"
         "+2, +2A/+3, Pentagon) into a .ay file, and proves it: the built file, played on the\n"
         "players' machine as libgme sets it up, must give the same sound frame for frame as the\n"
         "snapshot's own machine. Writes DIR/NAME.ini, its block files and DIR/NAME.ay, so that\n"
         "`cd DIR && kestrune NAME.ini` builds the file again.\n"
         "\n"
         "  -o DIR              the folder to write into (default: NAME, the snapshot's name)\n"
         "  --frames N          the least tracing window in frames of 1/50 s (default 1500,\n"
         "                      30 s); it runs on through the verification when that needs it\n"
         "  --verify-frames N   the verification window (default 9000, 3 minutes, or the song's\n"
         "                      loop when longer)\n"
         "  --rom FILE          a ROM image of the machine (none is shipped; without one an IM 1\n"
         "                      interrupt returns at once and code entering the ROM is reported)\n"
         "  --init ADDR         the game's routine that starts a song from its beginning (the\n"
         "                      song in A): the rip's song starts through it\n"
         "  --songs N           with --init: N songs, A = 0 to N-1, one song of the file each\n"
         "  --name, --author, --misc TEXT   the texts of the file (none when not given; --name\n"
         "                      names the song of a one-song rip)\n"
         "  --json              the trace's findings as one JSON object on standard output\n"
         "  --force             replace files of those names\n"
         "  --help, -h, --version\n"
         "\n"
         "Exit status: 0 ripped and verified, 1 not ripped (the reason is printed; nothing is\n"
         "written), 2 wrong arguments. See kestrune-rip(1).\n";
}

RipArguments ParseRipArguments(const std::vector<std::string>& arguments) {
  RipArguments parsed;
  auto fail = [&parsed](std::string error) {
    parsed.action = RipArguments::Action::kUsageError;
    parsed.error = std::move(error);
    return parsed;
  };
  OptionReader reader(arguments, kOptions);
  for (CommandWord word; reader.Next(word);) {
    switch (word.kind) {
      case CommandWord::Kind::kOperand:
        if (!parsed.snapshot.empty()) return fail("one snapshot at a time");
        parsed.snapshot = word.word;
        continue;
      case CommandWord::Kind::kUnknownOption: {
        // An unknown option is taken to want a value, as every option but the few without one
        // does: as the last word (a "--" after it is its value), it lacks it.
        CommandWord after;
        const bool last = !reader.Next(after) && arguments.back() != "--";
        return fail(last ? word.word + " needs a value" : "unknown option " + word.word);
      }
      case CommandWord::Kind::kMissingValue:
        return fail(word.word + " needs a value");
      case CommandWord::Kind::kOption:
        break;
    }
    const std::string& value = word.value;
    switch (word.id) {
      case kHelp:
        // --help and --version return at once: the words after them are not looked at, but a wrong
        // word before them has already ended in a usage error.
        parsed.action = RipArguments::Action::kHelp;
        return parsed;
      case kVersion:
        parsed.action = RipArguments::Action::kVersion;
        return parsed;
      case kJson:
        parsed.json = true;
        break;
      case kForce:
        parsed.force = true;
        break;
      case kFolder:
        parsed.folder = value;
        break;
      case kRom:
        parsed.romPath = value;
        break;
      case kFrames:
        // The upper limit is 30 minutes at 50 frames a second, 30 * 60 * 50 = 90000, and the
        // message below repeats the result, so the two change together.
        if (!ParseCount(value, 2, 30 * 60 * 50, parsed.options.traceFrames)) {
          return fail("--frames takes a number of frames from 2 to 90000");
        }
        break;
      case kVerifyFrames:
        if (!ParseCount(value, 1, 30 * 60 * 50, parsed.options.verifyFrames)) {
          return fail("--verify-frames takes a number of frames from 1 to 90000");
        }
        break;
      case kInit: {
        std::uint16_t address = 0;
        if (!ParseAddress(value, address)) {
          return fail("--init takes an address: #C000, $C000, 0xC000 or 49152");
        }
        parsed.options.songInit = address;
        break;
      }
      case kSongs:
        if (!ParseCount(value, 1, kMaxSongs, parsed.options.songs)) {
          return fail("--songs takes a number of songs from 1 to " + std::to_string(kMaxSongs));
        }
        break;
      case kName:
      case kAuthor:
      case kMisc:
        if (!SayableText(value)) {
          return fail(word.word + " takes a text without control characters or blanks at its ends");
        }
        (word.id == kName     ? parsed.options.name
         : word.id == kAuthor ? parsed.options.author
                              : parsed.options.misc) = value;
        break;
    }
  }
  // An empty word given as the snapshot is the same as none here, because a text that is not empty
  // is the only mark that one was seen.
  if (parsed.snapshot.empty()) return fail("no snapshot named");
  // --songs 1 passes this rule and the next: one song is an ordinary rip, needing no start routine
  // and free to take a --name.
  if (parsed.options.songs > 1 && !parsed.options.songInit) {
    return fail("--songs needs --init, the routine that starts each song");
  }
  if (parsed.options.songs > 1 && !parsed.options.name.empty()) {
    return fail("--name names the song of a one-song rip; the songs of --songs keep none");
  }
  return parsed;
}

}  // namespace kestrune::rip
