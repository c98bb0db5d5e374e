// How the planner and the writer reach the block files: measured once, copied once.
#ifndef KESTRUNE_BUILDER_BLOCK_FILES_H_
#define KESTRUNE_BUILDER_BLOCK_FILES_H_

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "base/byte_stream.h"
#include "base/status.h"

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

// Block files served from memory; a name that is not there cannot be opened.
class MemoryBlockFiles : public BlockFileSource {
 public:
  void Put(std::string name, std::string content) { files_[std::move(name)] = std::move(content); }
  // The content of the named file, or nullptr when there is none.
  const std::string* Find(std::string_view name) const {
    const auto file = files_.find(name);
    return file == files_.end() ? nullptr : &file->second;
  }
  Result<std::uint64_t> Measure(std::string_view name) override;
  Status CopyTo(std::string_view name, std::uint64_t measured_size, ByteSink& out) override;

 private:
  std::map<std::string, std::string, std::less<>> files_;
};

}  // namespace kestrune

#endif  // KESTRUNE_BUILDER_BLOCK_FILES_H_
