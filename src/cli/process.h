// What a program's entry needs from the platform: its arguments, its own file name, the console
// and the handling of an interrupted run. Every program's main begins with StartProgram.
#ifndef KESTRUNE_CLI_PROCESS_H_
#define KESTRUNE_CLI_PROCESS_H_

#include <string>
#include <string_view>
#include <vector>

namespace kestrune {

// How standard output takes the program's text where the platform would translate line ends
// (Windows): as the bytes written, or with each LF written as CR LF.
enum class ConsoleOutput { kBytes, kTextLines };

// Keeps the system from showing any message in a window and sets standard output as `output`
// says. Called by StartProgram.
void PrepareConsole(ConsoleOutput output);

// The program's name and its arguments as byte strings, the name first. Where the platform hands
// over one command line, it is split by SplitCommandLine.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Call first: prepares the console, then returns ProgramArguments.
std::vector<std::string> StartProgram(int argc, char** argv,
                                      ConsoleOutput output = ConsoleOutput::kBytes);

// The arguments without the program's name.
std::vector<std::string> ArgumentsAfterName(const std::vector<std::string>& arguments);

// The file name of the running program without its folder, for the report of a failure.
std::string ProgramFileName(const std::vector<std::string>& arguments);

// The program file's name without its folder, from the path it was started by.
std::string_view ProgramName(std::string_view invoked_as);

// An interrupted run leaves no temporary file behind, and a file-size limit makes a write fail
// instead of ending the process.
void InstallInterruptHandlers();

}  // namespace kestrune

#endif  // KESTRUNE_CLI_PROCESS_H_
