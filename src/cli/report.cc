#include "cli/report.h"

#include <array>
#include <cstdio>
#include <cstdlib>

#include "builder/build_errors.h"

namespace kestrune {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

std::string HexLocation(std::uint32_t site) {
  std::array<char, 9> digits;
  std::snprintf(digits.data(), digits.size(), "%08X", static_cast<unsigned>(site));
  return std::string(digits.data(), 8);
}

}  // namespace

std::string UsageText() { return "    Usage:\r\n  Kestrune [inifilename]\r\n"; }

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

Manual: man kestrune (installed by cmake --install), or doc/kestrune.1 and
README.md in the source.
)";
  std::string text;
  text.reserve(kHelp.size() + 64);
  for (const char c : kHelp) {
    if (c == '\n') text.push_back('\r');
    text.push_back(c);
  }
  return text;
}

std::string FormatReport(const Status& status, std::string_view program_name) {
  std::string text;
  switch (status.kind()) {
    case FailureKind::kLine:
    case FailureKind::kBuild:
    case FailureKind::kCheck:
      text = BuildReportLine(status);
      break;
    case FailureKind::kInOut:
    case FailureKind::kOutOfMemory: {
      const std::string_view kind =
          status.kind() == FailureKind::kInOut ? "EInOutError" : "EOutOfMemory";
      text.append("Exception ").append(kind).append(" in module ").append(program_name);
      text.append(" at ").append(HexLocation(status.site())).append(".\n");
      text.append(status.message());
      if (!status.message().empty() && status.message().back() != '.') text.push_back('.');
      break;
    }
    case FailureKind::kNone:
      break;
  }
  text.append(kLineEnd);
  return text;
}

std::string FormatHints(const Status& status) {
  std::string text;
  for (const std::string& hint : status.hints())
    text.append("kestrune: ").append(hint).append("\n");
  return text;
}

std::optional<bool> HintsSetting() {
  const char* setting = std::getenv("KESTRUNE_HINTS");
  if (setting == nullptr) return std::nullopt;
  const std::string_view value = setting;
  if (value == "1") return true;
  if (value == "0") return false;
  return std::nullopt;
}

std::string_view ProgramName(std::string_view invoked_as) {
  const std::size_t slash = invoked_as.find_last_of("/\\");
  if (slash != std::string_view::npos) invoked_as.remove_prefix(slash + 1);
  return invoked_as.empty() ? std::string_view("kestrune") : invoked_as;
}

}  // namespace kestrune
