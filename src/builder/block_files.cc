/*
 * Reaches block files on disk in two separate visits: the first opens a file just to learn its
 * size, the second opens it again and copies its content. No file stays open in between, so the
 * caller hands the size from the first visit back to the second, where it is compared before a
 * byte is read.
 */
#include "builder/block_files.h"

#include <string>

#include "builder/build_errors.h"
#include "io/file_access.h"
#include "io/io_failure.h"

namespace kestrune {

Result<std::uint64_t> DiskBlockFiles::Measure(std::string_view name) {
  // Opened without blocking, so that a FIFO cannot hold up the run.
  Result<InputFile> file = InputFile::Open(name, true, FailureSite::kMeasureBlockFile);
  if (!file.ok()) {
    // The open failure is replaced by build error 1, and its hints are moved across one by one, as
    // they would otherwise go with the old status.
    Status failure = FailBuild(BuildErrorCode::kBlockFileNotOpenable);
    for (const std::string& hint : file.status().hints()) failure.AddHint(hint);
    return failure;
  }
  Result<FileInfo> info = file.value().Stat(FailureSite::kMeasureBlockFile);
  if (!info.ok()) return std::move(info).status();
  // Closed before the kind of file is judged, so a failing close is reported ahead of a folder or
  // device.
  KESTRUNE_RETURN_IF_ERROR(file.value().Close(FailureSite::kCloseMeasuredBlockFile));
  // A folder, FIFO or device has no content to copy; /dev/zero is no empty block.
  if (!info.value().regular) {
    Status failure = FailBuild(BuildErrorCode::kBlockFileNotOpenable);
    // Appended, not added up: g++ 12 at -O3 warns falsely of overlapping copies in "..." + text.
    std::string hint = "\"";
    hint.append(name).append("\" is ");
    hint.append(info.value().directory ? "a folder" : "no regular file")
        .append(", not a block file");
    failure.AddHint(std::move(hint));
    return failure;
  }
  return info.value().size;
}

Status DiskBlockFiles::CopyTo(std::string_view name, std::uint64_t measured_size, ByteSink& out) {
  Result<InputFile> file = InputFile::Open(name, true, FailureSite::kOpenCopiedBlockFile);
  if (!file.ok()) return std::move(file).status();
  Result<FileInfo> info = file.value().Stat(FailureSite::kStatCopiedBlockFile);
  if (!info.ok()) return std::move(info).status();
  // The layout was planned with the measured size: 100 bytes planned and 101 copied would shift
  // every later block away from its pointers.
  if (!info.value().regular || info.value().size != measured_size) {
    Status failure = FailBuild(BuildErrorCode::kBlockFileChanged);
    failure.AddHint("block file \"" + std::string(name) + "\" was " +
                    std::to_string(measured_size) + " bytes when measured and is " +
                    (info.value().regular ? std::to_string(info.value().size) + " bytes"
                                          : std::string("no regular file")) +
                    " now");
    return failure;
  }
  // An empty file leaves the buffer empty, and nothing is appended for it.
  buffer_.resize(measured_size);
  KESTRUNE_RETURN_IF_ERROR(
      file.value().ReadExactly(buffer_.data(), buffer_.size(), FailureSite::kReadCopiedBlockFile));
  KESTRUNE_RETURN_IF_ERROR(file.value().Close(FailureSite::kCloseCopiedBlockFile));
  return out.Append(buffer_);
}

}  // namespace kestrune
