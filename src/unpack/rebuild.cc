#include "unpack/rebuild.h"

#include <utility>

#include "builder/block_files.h"
#include "builder/pipeline.h"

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
  rebuilt.image = image.bytes();
  return rebuilt;
}

Rebuilt RebuildPlan(const UnpackPlan& plan, const AyFile& original) {
  BlockFileViews blocks;
  for (const UnpackedBlockFile& block : plan.blockFiles) blocks.Put(block.name, block.bytes);
  MemoryByteSource script(plan.script);
  return Rebuild(script, blocks, original);
}

}  // namespace kestrune
