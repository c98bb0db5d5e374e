// The consistency checks between reading the script and laying out the file.
#ifndef KESTRUNE_BUILDER_CHECK_MODULE_H_
#define KESTRUNE_BUILDER_CHECK_MODULE_H_

#include "base/status.h"
#include "model/module_description.h"

namespace kestrune {

// Makes sure, in this order, that there are at most 256 songs, that the first song is one of
// them, that some block file was named, and, song by song, that each has blocks, a length and an
// address for every block. The first failing check gives its message.
Status CheckModule(const ModuleDescription& module);

}  // namespace kestrune

#endif  // KESTRUNE_BUILDER_CHECK_MODULE_H_
