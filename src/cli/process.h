// What the program's entry needs from the platform: its arguments, its own file name, the
// console and the handling of an interrupted run.
#ifndef KESTRUNE_CLI_PROCESS_H_
#define KESTRUNE_CLI_PROCESS_H_

#include <string>
#include <vector>

namespace kestrune {

// Makes standard output take the report bytes as they are (no line-end translation) and keeps
// the system from showing any message in a window. Call first.
void PrepareConsole();

// The program's name and its arguments as byte strings, the name first. Where the platform hands
// over one command line, it is split by SplitCommandLine.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// The file name of the running program without its folder, for the report of a failure.
std::string ProgramFileName(const std::vector<std::string>& arguments);

// Whether hints for a person go to standard error: when KESTRUNE_HINTS is "1" always, when it is
// "0" never, and otherwise when standard error is a terminal.
bool HintsWanted();

// An interrupted run leaves no temporary file behind, and a file-size limit makes a write fail
// instead of ending the process.
void InstallInterruptHandlers();

}  // namespace kestrune

#endif  // KESTRUNE_CLI_PROCESS_H_
