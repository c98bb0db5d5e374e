// The .ay file itself, written in one forward pass from a planned description.
#ifndef KESTRUNE_BUILDER_AY_WRITER_H_
#define KESTRUNE_BUILDER_AY_WRITER_H_

#include <string>
#include <string_view>

#include "builder/block_files.h"
#include "builder/layout_planner.h"
#include "model/module_description.h"
#include "model/status.h"

namespace kestrune {

// The output's name: the script path with its last full stop and everything after it (wherever
// it stands, folder names included) replaced by ".ay"; without a full stop, ".ay" appended.
std::string OutputPathFor(std::string_view script_path);

// Appends the whole file to `out`: the records, the used strings, the ripper text, then each
// block file's content once, in table order, exactly as `layout` measured it.
// REQUIRES: PlanLayout(module, files) returned `layout`.
Status SerializeAyFile(const ModuleDescription& module, const PlannedLayout& layout,
                       BlockFileSource& files, ByteSink& out);

// Writes the file under OutputPathFor(script_path); an existing output is replaced only once
// the new one is complete.
Status WriteAyFile(const ModuleDescription& module, const PlannedLayout& layout,
                   std::string_view script_path, BlockFileSource& files);

}  // namespace kestrune

#endif  // KESTRUNE_BUILDER_AY_WRITER_H_
