// How the planner and the writer reach the block files: measured once, copied once.
#ifndef KESTRUNE_BUILDER_BLOCK_FILES_H_
#define KESTRUNE_BUILDER_BLOCK_FILES_H_

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "base/byte_stream.h"
#include "base/status.h"
#include "builder/build_errors.h"
#include "io/io_failure.h"

namespace kestrune {

class BlockFileSource {
 public:
  virtual ~BlockFileSource() = default;

  // The size in bytes of the named block file. Fails with build error 1 when the file cannot be
  // opened or is not a regular file, and with an I/O failure when it cannot be measured or
  // closed.
  virtual Result<std::uint64_t> Measure(std::string_view name) = 0;

  // Appends exactly `measured_size` bytes, the whole file, to `out`. Fails with build error 4
  // when the file's size is no longer `measured_size`, and with an I/O failure when the file
  // cannot be opened, measured, read in full or closed.
  virtual Status CopyTo(std::string_view name, std::uint64_t measured_size, ByteSink& out) = 0;
};

// Block files on disk, named relative to the current working directory.
class DiskBlockFiles : public BlockFileSource {
 public:
  Result<std::uint64_t> Measure(std::string_view name) override;
  Status CopyTo(std::string_view name, std::uint64_t measured_size, ByteSink& out) override;

 private:
  std::string buffer_;  // one block file's content at a time, reused
};

// Block files found in memory by `Files::Find(name)`, which gives a pointer to the content (a
// std::string or std::string_view) or nullptr; a name that is not there cannot be opened.
template <typename Files>
class FoundBlockFiles : public BlockFileSource {
 public:
  Result<std::uint64_t> Measure(std::string_view name) override {
    const auto* content = static_cast<const Files&>(*this).Find(name);
    if (content == nullptr) return FailBuild(BuildErrorCode::kBlockFileNotOpenable);
    return static_cast<std::uint64_t>(content->size());
  }
  Status CopyTo(std::string_view name, std::uint64_t measured_size, ByteSink& out) override {
    const auto* content = static_cast<const Files&>(*this).Find(name);
    if (content == nullptr)
      return FailUnhandled(kIoFileNotFound, FailureSite::kOpenCopiedBlockFile);
    if (content->size() != measured_size) return FailBuild(BuildErrorCode::kBlockFileChanged);
    return out.Append(*content);
  }
};

// The files of a map that is held elsewhere and must outlive this.
template <typename Content>
class MappedBlockFiles : public FoundBlockFiles<MappedBlockFiles<Content>> {
 public:
  using Map = std::map<std::string, Content, std::less<>>;
  explicit MappedBlockFiles(const Map& files) : files_(&files) {}
  const Content* Find(std::string_view name) const {
    const auto file = files_->find(name);
    return file == files_->end() ? nullptr : &file->second;
  }

 private:
  const Map* files_;
};

// Block files served from memory. `Content` is std::string for files held here,
// std::string_view for bytes held elsewhere (which must outlive this).
template <typename Content>
class BasicMemoryBlockFiles : public FoundBlockFiles<BasicMemoryBlockFiles<Content>> {
 public:
  void Put(std::string name, Content content) { files_[std::move(name)] = std::move(content); }
  // The content of the named file, or nullptr when there is none.
  const Content* Find(std::string_view name) const {
    const auto file = files_.find(name);
    return file == files_.end() ? nullptr : &file->second;
  }

 private:
  std::map<std::string, Content, std::less<>> files_;
};

using MemoryBlockFiles = BasicMemoryBlockFiles<std::string>;
using BlockFileViews = BasicMemoryBlockFiles<std::string_view>;

}  // namespace kestrune

#endif  // KESTRUNE_BUILDER_BLOCK_FILES_H_
