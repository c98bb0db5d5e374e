// One run of the program: script in, .ay file out.
#ifndef KESTRUNE_DRIVER_RUN_H_
#define KESTRUNE_DRIVER_RUN_H_

#include <string>
#include <string_view>

#include "builder/block_files.h"
#include "driver/script_reader.h"
#include "model/module_description.h"
#include "model/status.h"

namespace kestrune {

// Reads the script's lines into `module`, counting them in LineCounter; the first malformed line
// ends the reading with its line error, which carries the line's number.
Status ReadScript(ByteSource& source, ModuleDescription& module);

// The whole run for the script at `script_path`: open and read it, check the description, plan
// the layout and write the output beside the script. Returns the first failure, memory that
// cannot be had included.
Status BuildAyFile(std::string_view script_path, BlockFileSource& files);

// The same from script bytes in memory to file bytes in memory, with nothing on disk.
Result<std::string> BuildAyImage(std::string_view script, BlockFileSource& files);

}  // namespace kestrune

#endif  // KESTRUNE_DRIVER_RUN_H_
