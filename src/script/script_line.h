// One line of the description script into the module description.
#ifndef KESTRUNE_SCRIPT_SCRIPT_LINE_H_
#define KESTRUNE_SCRIPT_SCRIPT_LINE_H_

#include <string_view>

#include "base/status.h"
#include "model/module_description.h"

namespace kestrune {

// Handles one script line (without its line end): ignores a blank line, starts a song for
// "newsong", or stores the value of a "keyword = value" line. The first problem gives its line
// error; the description is then left as it was before the line, except for interned texts.
Status ParseScriptLine(ModuleDescription& module, std::string_view line);

// Blanks are the bytes 0x00 to 0x20; bytes from 0x80 up are ordinary characters.
inline bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 0x20; }

// `text` without blanks at either end.
std::string_view TrimBlanks(std::string_view text);

}  // namespace kestrune

#endif  // KESTRUNE_SCRIPT_SCRIPT_LINE_H_
