#include "builder/block_files.h"

#include "base/failure.h"
#include "builder/build_errors.h"
#include "io/file_access.h"

namespace kestrune {

Result<std::uint64_t> DiskBlockFiles::Measure(std::string_view name) {
  // Opened without blocking, so that a FIFO cannot hold up the run.
  Result<InputFile> file = InputFile::Open(name, true, FailureSite::kMeasureBlockFile);
  if (!file.ok()) return FailBuild(BuildErrorCode::kBlockFileNotOpenable);
  Result<FileInfo> info = file.value().Stat(FailureSite::kMeasureBlockFile);
  if (!info.ok()) return std::move(info).status();
  KESTRUNE_RETURN_IF_ERROR(file.value().Close(FailureSite::kCloseMeasuredBlockFile));
  // A folder, FIFO or device has no content to copy; /dev/zero is no empty block.
  if (!info.value().regular) return FailBuild(BuildErrorCode::kBlockFileNotOpenable);
  return info.value().size;
}

Status DiskBlockFiles::CopyTo(std::string_view name, std::uint64_t measured_size, ByteSink& out) {
  Result<InputFile> file = InputFile::Open(name, true, FailureSite::kOpenCopiedBlockFile);
  if (!file.ok()) return std::move(file).status();
  Result<FileInfo> info = file.value().Stat(FailureSite::kStatCopiedBlockFile);
  if (!info.ok()) return std::move(info).status();
  if (!info.value().regular || info.value().size != measured_size) {
    return FailBuild(BuildErrorCode::kBlockFileChanged);
  }
  buffer_.resize(measured_size);
  KESTRUNE_RETURN_IF_ERROR(
      file.value().ReadExactly(buffer_.data(), buffer_.size(), FailureSite::kReadCopiedBlockFile));
  KESTRUNE_RETURN_IF_ERROR(file.value().Close(FailureSite::kCloseCopiedBlockFile));
  return out.Append(buffer_);
}

Result<std::uint64_t> MemoryBlockFiles::Measure(std::string_view name) {
  const auto file = files_.find(name);
  if (file == files_.end()) return FailBuild(BuildErrorCode::kBlockFileNotOpenable);
  return static_cast<std::uint64_t>(file->second.size());
}

Status MemoryBlockFiles::CopyTo(std::string_view name, std::uint64_t measured_size, ByteSink& out) {
  const auto file = files_.find(name);
  if (file == files_.end())
    return FailUnhandled(kIoFileNotFound, FailureSite::kOpenCopiedBlockFile);
  if (file->second.size() != measured_size) return FailBuild(BuildErrorCode::kBlockFileChanged);
  return out.Append(file->second);
}

}  // namespace kestrune
