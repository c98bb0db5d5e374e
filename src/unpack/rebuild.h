// Building an unpacked description again with kestrune's own pipeline, and judging the result
// against the file it came from.
#ifndef KESTRUNE_UNPACK_REBUILD_H_
#define KESTRUNE_UNPACK_REBUILD_H_

#include <string>
#include <string_view>
#include <vector>

#include "base/byte_stream.h"
#include "base/status.h"
#include "builder/block_files.h"
#include "format/ay_compare.h"
#include "format/ay_reader.h"
#include "unpack/unpack_plan.h"

namespace kestrune {

struct Rebuilt {
  Status build;             // the build's failure, if it failed
  AyComparison comparison;  // of the original with the built file, when the build succeeded
  std::string image;        // the built file, when the build succeeded
};

// Builds the script read from `script` with the block files of `blocks`, exactly as kestrune
// would, and compares the file it makes with `original`.
Rebuilt Rebuild(ByteSource& script, BlockFileSource& blocks, const AyFile& original);

// The same for the plan in memory, with nothing on disk.
Rebuilt RebuildPlan(const UnpackPlan& plan, const AyFile& original);

// The build of the plan in memory alone: its failure, or the file it makes, judged against
// nothing (the comparison is left empty).
Rebuilt BuildPlan(const UnpackPlan& plan);

// The comparison of `original` with the file `image` that kestrune built, as Rebuild makes it.
AyComparison JudgeBuilt(std::string_view image, const AyFile& original);

}  // namespace kestrune

#endif  // KESTRUNE_UNPACK_REBUILD_H_
