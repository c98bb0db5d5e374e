// The whole build: script in, .ay file out.
#ifndef KESTRUNE_BUILDER_PIPELINE_H_
#define KESTRUNE_BUILDER_PIPELINE_H_

#include <string>
#include <string_view>

#include "base/byte_stream.h"
#include "base/status.h"
#include "builder/block_files.h"

namespace kestrune {

// The one pipeline: reads the script's lines from `script` and closes it, checks the
// description, plans the layout and writes the file into `out`. Returns the first failure,
// memory that cannot be had included; `out` then holds what had been written before it.
Status BuildAy(ByteSource& script, BlockFileSource& files, ByteSink& out);

// The build of the script at `script_path` into `out`, as the program runs it: a missing or
// unreadable script is the I/O failure it is, and every failure carries the hints a person
// needs beside the report (where block files are looked for, a script of LF line ends).
Status BuildAyFromScriptFile(std::string_view script_path, BlockFileSource& files, ByteSink& out);

// The same, the file written to `output_path`, which is created only once the layout is planned
// and which replaces an existing output only once it is complete.
Status BuildAyFile(std::string_view script_path, std::string output_path, BlockFileSource& files);

// The build of the script at `script_path` as the program runs it, but with the file's bytes kept
// in memory and nothing written: every failure is the one BuildAyFile would return for it, save
// those of the output file.
Result<std::string> BuildAyImageFromScript(std::string_view script_path, BlockFileSource& files);

// The build from script bytes in memory to file bytes in memory, with nothing on disk.
Result<std::string> BuildAyImage(std::string_view script, BlockFileSource& files);

}  // namespace kestrune

#endif  // KESTRUNE_BUILDER_PIPELINE_H_
