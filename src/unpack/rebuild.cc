#include "unpack/rebuild.h"

#include <utility>

#include "builder/pipeline.h"
#include "builder/block_files.h"

namespace kestrune {

Rebuilt Rebuild(ByteSource& script, BlockFileSource& blocks, const AyFile& original) {
  Rebuilt rebuilt;
  StringSink image;
  rebuilt.build = BuildAy(script, blocks, image);
  if (!rebuilt.build.ok()) return rebuilt;
  const AyReadResult read = ReadAyFile(image.bytes());
  if (!read.file) {
    // Not reached for a file that kestrune wrote; judged as a difference all the same.
    rebuilt.comparison = {AyVerdict::kDifferent, {"file: the built file cannot be read"}};
    return rebuilt;
  }
  rebuilt.comparison = CompareAyFiles(original, *read.file);
  return rebuilt;
}

Rebuilt RebuildPlan(const UnpackPlan& plan, const AyFile& original) {
  BlockFileViews blocks;
  for (const UnpackedBlockFile& block : plan.blockFiles) blocks.Put(block.name, block.bytes);
  MemoryByteSource script(plan.script);
  return Rebuild(script, blocks, original);
}

std::string BuildFailureText(const Status& status) {
  switch (status.kind()) {
    case FailureKind::kLine:
      return "Error in line number " + std::to_string(status.line()) + ": " + status.message();
    case FailureKind::kBuild:
      return "Error: " + status.message();
    default:
      return status.message();
  }
}

}  // namespace kestrune
