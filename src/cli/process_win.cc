#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "cli/command_line.h"
#include "cli/hints.h"
#include "cli/process.h"
#include "io/output_file.h"

namespace kestrune {
namespace {

// Ctrl-C, Ctrl-Break and a closed console window end the run as they would without this
// handler, but without a temporary file left behind. The handler runs on a thread of its own.
BOOL WINAPI AbandonOutputAndExit(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
      RemovePendingOutput();
      ::ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
    default:
      return FALSE;
  }
}

// The bytes of `text` in the ANSI code page, in which the program's byte strings name files.
// A character that the code page lacks becomes "?", which no file name holds, rather than a
// look-alike that could name another file.
std::string ToAnsi(const std::wstring& text) {
  if (text.empty() || text.size() > 0x7FFFFFFF) return std::string();
  const int length = static_cast<int>(text.size());
  const int size = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), length, nullptr,
                                         0, "?", nullptr);
  if (size <= 0) return std::string();
  std::string bytes(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), length, bytes.data(), size, "?",
                        nullptr);
  return bytes;
}

}  // namespace

void PrepareConsole(ConsoleOutput output) {
  // No window for a drive without a disk or a failed open; the failure is reported as text.
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  // CR LF stays CR LF, and the LF alone that ends the first line of a failure report stays LF.
  if (output == ConsoleOutput::kBytes) _setmode(_fileno(stdout), _O_BINARY);
}

std::vector<std::string> ProgramArguments(int, char**) {
  std::vector<std::string> arguments;
  for (const std::wstring& item : SplitCommandLine(std::wstring_view(::GetCommandLineW()))) {
    arguments.push_back(ToAnsi(item));
  }
  return arguments;
}

std::string ProgramFileName(const std::vector<std::string>& arguments) {
  // The program's own file, whatever the command line called it ("kestrune" or "KESTRUNE.EXE").
  std::wstring module(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        ::GetModuleFileNameW(nullptr, module.data(), static_cast<DWORD>(module.size()));
    if (length == 0) {
      return std::string(ProgramName(arguments.empty() ? "" : arguments.front()));
    }
    if (length < module.size()) {
      module.resize(length);
      break;
    }
    module.resize(module.size() * 2);
  }
  return std::string(ProgramName(ToAnsi(module)));
}

bool HintsWanted() { return HintsSetting().value_or(::_isatty(2) != 0); }

void InstallInterruptHandlers() { ::SetConsoleCtrlHandler(AbandonOutputAndExit, TRUE); }

}  // namespace kestrune
