/*
 * Starts a program on Windows with its output in a pipe, and makes temporary folders for the
 * tests. An argument list is first joined into command-line text, then takes the same path as text
 * given exactly: the launcher and the quoted program go in front, and the whole line is converted
 * to wide characters for the new process. The pipe is read to its end before the process is waited
 * for, and only then is the exit code taken.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <sstream>

#include "support/run_program.h"

namespace kestrune::testing {
namespace {

// Texts of the tests are bytes in the ANSI code page, as the program takes them.
std::wstring Wide(const std::string& bytes) {
  // MultiByteToWideChar treats a length of 0 as an error, so empty text is answered here.
  if (bytes.empty()) return std::wstring();
  const int length = static_cast<int>(bytes.size());
  // This call, without a buffer, only counts the wide characters; the second one fills the string.
  const int size = ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, wide.data(), size);
  return wide;
}

// A word of the command line: quoted when it holds a separator (the characters 1 to 32) or is
// empty. The program's splitting knows no escapes, so a quote cannot be passed inside a word.
std::string Word(const std::string& word) {
  for (const char c : word) {
    if (static_cast<unsigned char>(c) >= 1 && static_cast<unsigned char>(c) <= 32) {
      return '"' + word + '"';
    }
  }
  // Without the two quotes an empty argument would vanish between its neighbours' separators.
  return word.empty() ? std::string("\"\"") : word;
}

// Opens the null device, which reads as empty and discards writes. The handle is inheritable so
// that the program can use it; the caller closes it.
HANDLE InheritableNul(DWORD access) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  return ::CreateFileW(L"NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                       0, nullptr);
}

ProgramRun Run(const std::string& command_line, const std::filesystem::path& folder,
               StandardOutput output) {
  ProgramRun run;
  // CreatePipe gives both ends the same inheritance, so the flag is taken off the reading end
  // afterwards.
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  if (!::CreatePipe(&read_end, &write_end, &inherit, 0)) {
    ADD_FAILURE() << "no pipe for " << command_line << ": error " << ::GetLastError();
    return run;
  }
  ::SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  // Closed before the program starts, so that its first write meets no reader.
  if (output == StandardOutput::kBrokenPipe) {
    ::CloseHandle(read_end);
    // Null tells the code below that there is nothing to read or close.
    read_end = nullptr;
  }
  const HANDLE input = InheritableNul(GENERIC_READ);
  const HANDLE errors = InheritableNul(GENERIC_WRITE);

  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output == StandardOutput::kClosed ? nullptr : write_end;
  startup.hStdError = errors;
  PROCESS_INFORMATION process = {};
  // CreateProcessW may write into the command line, so it gets a buffer of its own that is not
  // const.
  std::wstring line = Wide(command_line);
  const std::wstring directory = folder.wstring();
  const BOOL started = ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        directory.c_str(), &startup, &process);
  // The error is taken before the handles are closed, as those calls may change it. The test's own
  // writing end must be closed before reading, or the read loop would never see the pipe end.
  const DWORD start_error = started ? 0 : ::GetLastError();
  ::CloseHandle(write_end);
  ::CloseHandle(input);
  ::CloseHandle(errors);
  if (!started) {
    ADD_FAILURE() << "cannot start " << command_line << ": error " << start_error;
  } else {
    // Reading comes before waiting: a program that fills the pipe blocks until someone reads, and
    // would never end.
    char buffer[65536];
    DWORD got = 0;
    while (read_end != nullptr && ::ReadFile(read_end, buffer, sizeof buffer, &got, nullptr) &&
           got > 0) {
      run.output.append(buffer, got);
    }
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    // Exception codes (0xC0000005 and so on) are no exit status.
    if (::GetExitCodeProcess(process.hProcess, &code) && code < 0x80000000u) {
      // A code of 3 is stored as 3, while 0xC0000005 is above the bound and leaves the initial -1.
      run.exit_status = static_cast<int>(code);
    }
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
  }
  if (read_end != nullptr) ::CloseHandle(read_end);
  return run;
}

std::string Launcher(const RunOptions& options) {
  const char* launcher = std::getenv("KESTRUNE_TEST_LAUNCHER");
  // The launcher's text goes in as it stands, so a path with blanks in it must bring its own
  // quotes.
  if (!options.launched || launcher == nullptr || *launcher == '\0') return std::string();
  return std::string(launcher) + " ";
}

}  // namespace

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::filesystem::path& folder, const RunOptions& options) {
  std::string line;
  for (const std::string& argument : arguments) line += " " + Word(argument);
  // The loop puts a blank before every word, and the first is dropped here: `a b` and `c` give `"a
  // b" c`. An empty line is passed as it is, since `substr(1)` would throw.
  return RunCommandLine(program, line.empty() ? line : line.substr(1), folder, options);
}

ProgramRun RunCommandLine(const std::string& program, const std::string& arguments,
                          const std::filesystem::path& folder, const RunOptions& options) {
  std::string line = Launcher(options) + '"' + program + '"';
  if (!arguments.empty()) line += " " + arguments;
  return Run(line, folder, options.output);
}

std::filesystem::path MakeTemporaryFolder(const std::string& prefix) {
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  unsigned mix = ::GetCurrentProcessId() * 2654435761u ^ ::GetTickCount();
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Each attempt gets another name; the unsigned arithmetic wraps.
    mix = mix * 1664525u + 1013904223u;
    std::ostringstream name;
    name << prefix << std::hex << mix;
    const std::filesystem::path folder = base / name.str();
    // Creating fails when the name is taken, so a folder returned here is new and empty. Only a
    // taken name is worth another attempt.
    if (::CreateDirectoryW(folder.wstring().c_str(), nullptr)) return folder;
    if (::GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  ADD_FAILURE() << "cannot make a folder in " << base.string();
  return {};
}

}  // namespace kestrune::testing
