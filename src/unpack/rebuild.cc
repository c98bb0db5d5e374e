#include "unpack/rebuild.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <utility>
#include <vector>

#include "builder/block_files.h"
#include "builder/pipeline.h"

namespace kestrune {
namespace {

// The block files of a plan, as BlockFileViews would serve them, in one sorted array of views
// rather than a map node and a name copied for each: a plan may hold thousands.
class PlanBlockFiles : public FoundBlockFiles<PlanBlockFiles> {
 public:
  explicit PlanBlockFiles(const UnpackPlan& plan) {
    files_.reserve(plan.blockFiles.size());
    for (const UnpackedBlockFile& block : plan.blockFiles)
      files_.emplace_back(block.name, block.bytes);
    std::stable_sort(files_.begin(), files_.end(),
                     [](const File& a, const File& b) { return a.first < b.first; });
  }
  // The last file of the name, as a map that each file is put into keeps it.
  const std::string_view* Find(std::string_view name) const {
    const auto after = std::upper_bound(
        files_.begin(), files_.end(), name,
        [](std::string_view wanted, const File& file) { return wanted < file.first; });
    if (after == files_.begin() || std::prev(after)->first != name) return nullptr;
    return &std::prev(after)->second;
  }

 private:
  using File = std::pair<std::string_view, std::string_view>;  // name, content
  std::vector<File> files_;
};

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
  PlanBlockFiles blocks(plan);
  MemoryByteSource script(plan.script);
  return BuildOnly(script, blocks);
}

Rebuilt RebuildPlan(const UnpackPlan& plan, const AyFile& original) {
  Rebuilt rebuilt = BuildPlan(plan);
  if (rebuilt.build.ok()) Judge(rebuilt, original);
  return rebuilt;
}

}  // namespace kestrune
