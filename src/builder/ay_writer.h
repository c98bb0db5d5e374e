// The .ay file itself, written in one forward pass from a planned layout.
#ifndef KESTRUNE_BUILDER_AY_WRITER_H_
#define KESTRUNE_BUILDER_AY_WRITER_H_

#include "base/byte_stream.h"
#include "base/status.h"
#include "builder/block_files.h"
#include "builder/layout_planner.h"
#include "model/module_description.h"

namespace kestrune {

// Appends the whole file to `out`: the records, the written texts, the ripper text, then each
// block file's content once, in table order, exactly as `layout` measured it. Decides nothing of
// the layout itself.
// REQUIRES: PlanLayout(module, files) returned `layout`.
Status WriteAyFile(const ModuleDescription& module, const PlannedLayout& layout,
                   BlockFileSource& files, ByteSink& out);

}  // namespace kestrune

#endif  // KESTRUNE_BUILDER_AY_WRITER_H_
