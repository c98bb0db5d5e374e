#include "unpack/rebuild.h"

#include <utility>

#include "builder/block_files.h"
#include "builder/pipeline.h"

namespace kestrune {
namespace {

Rebuilt BuildOnly(ByteSource& script, BlockFileSource& blocks) {
  Rebuilt rebuilt;
  StringSink image;
  rebuilt.build = BuildAy(script, blocks, image);
  if (rebuilt.build.ok()) rebuilt.image = std::move(image).TakeBytes();
  return rebuilt;
}

// The comparison of `original` with the built file that `read` holds.
AyComparison Judged(const AyReadResult& read, const AyFile& original) {
  if (!read.file) {
    // Not reached for a file that kestrune wrote; judged as a difference all the same.
    return {AyVerdict::kDifferent, {"file: the built file cannot be read"}};
  }
  return CompareAyFiles(original, *read.file);
}

// Judges a successful build, and keeps its file only when it can be read.
void Judge(Rebuilt& rebuilt, const AyFile& original) {
  const AyReadResult read = ReadAyFile(rebuilt.image);
  rebuilt.comparison = Judged(read, original);
  if (!read.file) rebuilt.image.clear();
}

}  // namespace

AyComparison JudgeBuilt(std::string_view image, const AyFile& original) {
  return Judged(ReadAyFile(image), original);
}

Rebuilt Rebuild(ByteSource& script, BlockFileSource& blocks, const AyFile& original) {
  Rebuilt rebuilt = BuildOnly(script, blocks);
  if (rebuilt.build.ok()) Judge(rebuilt, original);
  return rebuilt;
}

Rebuilt BuildPlan(const UnpackPlan& plan) {
  BlockFileViews blocks;
  for (const UnpackedBlockFile& block : plan.blockFiles) blocks.Put(block.name, block.bytes);
  MemoryByteSource script(plan.script);
  return BuildOnly(script, blocks);
}

Rebuilt RebuildPlan(const UnpackPlan& plan, const AyFile& original) {
  Rebuilt rebuilt = BuildPlan(plan);
  if (rebuilt.build.ok()) Judge(rebuilt, original);
  return rebuilt;
}

}  // namespace kestrune
