// The inputs a command line names, in the order they are checked: each argument in turn; a
// folder stands for the .ay files under it, walked in name order.
#ifndef KESTRUNE_CHECK_INSPECT_INPUT_WALK_H_
#define KESTRUNE_CHECK_INSPECT_INPUT_WALK_H_

#include <functional>
#include <string>
#include <vector>

#include "check/inspect/check_input.h"

namespace kestrune::check {

// Calls `visit` for every input of `arguments`, in order, as soon as it is known. An argument
// that is a folder gives the files under it whose names end in ".ay" (any letter case), each
// folder's entries in byte order of their names, a subfolder's files where its name stands. A
// folder reached twice (through a symbolic link, or a loop of them) is walked only the first
// time. A folder that cannot be listed is an input that says so. Any other argument is one
// input: a script when IsScriptName says so, else an .ay file, whatever its name.
void WalkInputs(const std::vector<std::string>& arguments,
                const std::function<void(CheckInput)>& visit);

}  // namespace kestrune::check

#endif  // KESTRUNE_CHECK_INSPECT_INPUT_WALK_H_
