// Block files whose bytes are held elsewhere in memory, served to the build without a copy.
#ifndef KESTRUNE_UNPACK_BLOCK_FILE_VIEWS_H_
#define KESTRUNE_UNPACK_BLOCK_FILE_VIEWS_H_

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "base/failure.h"
#include "builder/block_files.h"
#include "builder/build_errors.h"

namespace kestrune {

// Fails as MemoryBlockFiles does: a name that is not there cannot be opened.
class BlockFileViews : public BlockFileSource {
 public:
  // `bytes` must outlive this.
  void Put(std::string name, std::string_view bytes) { files_[std::move(name)] = bytes; }

  Result<std::uint64_t> Measure(std::string_view name) override {
    const auto file = files_.find(name);
    if (file == files_.end()) return FailBuild(BuildErrorCode::kBlockFileNotOpenable);
    return static_cast<std::uint64_t>(file->second.size());
  }
  Status CopyTo(std::string_view name, std::uint64_t measured_size, ByteSink& out) override {
    const auto file = files_.find(name);
    if (file == files_.end()) {
      return FailUnhandled(kIoFileNotFound, FailureSite::kOpenCopiedBlockFile);
    }
    if (file->second.size() != measured_size) return FailBuild(BuildErrorCode::kBlockFileChanged);
    return out.Append(file->second);
  }

 private:
  std::map<std::string, std::string_view, std::less<>> files_;
};

}  // namespace kestrune

#endif  // KESTRUNE_UNPACK_BLOCK_FILE_VIEWS_H_
