/*
 * Turns the command line into one action and supplies the fixed texts that go with it. A single
 * argument is looked up in the option table: a match gives help or version, and anything else
 * becomes the script to build. Nothing here prints or exits; main switches on the action and asks
 * for the matching text. The functions share only constants, so they can be called in any order.
 */
#include "kestrune/options.h"

#include <array>
#include <string_view>

#include "cli/option_reader.h"

namespace kestrune {
namespace {

enum OptionId { kHelp, kVersion };

// Recognised only as the one argument: any other single word is the script's name.
constexpr std::array<OptionSpec, 3> kOptions = {{
    {"--help", kHelp},
    {"-h", kHelp},
    {"--version", kVersion},
}};

}  // namespace

KestruneArguments ParseKestruneArguments(const std::vector<std::string>& arguments) {
  KestruneArguments parsed;
  // The result starts as kUsageError, so returning it untouched reports none, two or more
  // arguments as wrong. This also keeps arguments[0] below from reading an empty vector.
  if (arguments.size() != 1) return parsed;
  const OptionSpec* option = FindOption(kOptions, arguments[0]);
  if (option == nullptr) {
    parsed.action = KestruneArguments::Action::kBuild;
    parsed.script = arguments[0];
  } else {
    // With two ids, whatever is not kHelp means version; a third id in the table would end up here
    // as --version too.
    parsed.action = option->id == kHelp ? KestruneArguments::Action::kHelp
                                        : KestruneArguments::Action::kVersion;
  }
  return parsed;
}

std::string UsageText() { return "    Usage:\r\n  Kestrune [inifilename]\r\n"; }

// Starting from a std::string makes each + join text, as two C strings cannot be added.
std::string VersionText() { return std::string("Kestrune ") + KESTRUNE_VERSION + "\r\n"; }

std::string HelpText() {
  // Written with LF line ends for reading here; printed with CR LF like every other text.
  constexpr std::string_view kHelp = R"(Usage: kestrune SCRIPT.ini
       kestrune --help | -h | --version

Builds one ZX Spectrum music file in the ZXAYEMUL format (.ay) from the
description script SCRIPT.ini and writes it beside the script: tune.ini gives
tune.ay (the name from its last full stop on becomes ".ay"). The script names
the files of Z80 code to load (the blocks, found relative to the current
folder) and says where each loads, which routines start and play each song,
how long the songs are and who made them. Each line is "keyword = value", or
"newsong", which starts a song; a line ends in CR LF or CR, not in LF alone. A
run that succeeds prints nothing. The first problem ends the run with a report
on standard output, and an existing output stays as it was. When standard error
is a terminal, lines starting "kestrune: " there say how to fix the problem
(KESTRUNE_HINTS=1 writes them anywhere, KESTRUNE_HINTS=0 never).

Keyword                     Scope   Value
author, misc                global  text
ripper                      global  raw text, stored after the texts
firstsong                   global  number 0 to 255: the song played first
fileversion, playerversion  global  number 0 to 255
name                        song    text
songlength                  song    time, not 0
fadelength                  song    time
hireg, loreg                song    number 0 to 255: registers at the start
stack, init, interrupt      song    number 0 to 65535
codename                    song    file name: adds a block to the song
codeaddress                 song    load address 1 to 65535 of the latest block

Numbers are decimal or hexadecimal ($8000, 0x8000, #8000). Times are frames
(50 a second) or minutes:seconds (0:07.68), 0 to 65535 frames. Songs are
counted from 0, and a file holds 1 to 256 of them.

Exit status:
  0  the file was written, or the text of --help or --version was printed
  1  a report was printed (no output was written), or standard output
     could not take the text of --help or --version
  2  not exactly one argument

Manual: man kestrune (installed by cmake --install), or docs/kestrune.1 and
README.md in the source.
)";
  std::string text;
  // Each LF gains one CR, and the text has fewer than 64 lines, so one allocation is enough; a
  // longer text would only cost another.
  text.reserve(kHelp.size() + 64);
  for (const char c : kHelp) {
    // The CR goes in before its LF is copied: "a\nb" becomes "a\r\nb". A CR already in the literal
    // would come out doubled.
    if (c == '\n') text.push_back('\r');
    text.push_back(c);
  }
  return text;
}

}  // namespace kestrune
