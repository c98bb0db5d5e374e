// The whole description script into the module description.
#ifndef KESTRUNE_SCRIPT_READ_SCRIPT_H_
#define KESTRUNE_SCRIPT_READ_SCRIPT_H_

#include "base/byte_stream.h"
#include "base/status.h"
#include "model/module_description.h"

namespace kestrune {

// Puts `module` into its start state and reads the script's lines into it, counting them in
// LineCounter; the first malformed line ends the reading with its line error, which carries the
// line's number. The source is not closed here.
Status ReadScript(ByteSource& source, ModuleDescription& module);

}  // namespace kestrune

#endif  // KESTRUNE_SCRIPT_READ_SCRIPT_H_
