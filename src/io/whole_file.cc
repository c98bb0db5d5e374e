#include "io/whole_file.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "base/failure.h"

namespace kestrune {
namespace {

// The file operations' sites: the input stands where the script stands in kestrune's reports.
constexpr FailureSite kOpen = FailureSite::kOpenScript;
constexpr FailureSite kStat = FailureSite::kStatScript;
constexpr FailureSite kRead = FailureSite::kReadScript;
constexpr FailureSite kClose = FailureSite::kCloseScript;

// Room beyond the listed size, so that a file of that size ends with a read of 0 bytes without
// growing the buffer.
constexpr std::size_t kSlack = 4096;

WholeFile Failed(WholeFileProblem problem, Status system = Status()) {
  WholeFile whole;
  whole.problem = problem;
  whole.system = std::move(system);
  return whole;
}

}  // namespace

RegularFile OpenRegularFile(std::string_view path) {
  RegularFile opened;
  Result<InputFile> file = InputFile::Open(path, /*nonblocking=*/true, kOpen);
  if (!file.ok()) {
    // Some systems refuse to open a folder as a file at all: it is still a folder.
    opened.problem = IsFolder(path) ? WholeFileProblem::kFolder : WholeFileProblem::kSystem;
    opened.system = std::move(file).status();
    return opened;
  }
  const Result<FileInfo> info = file.value().Stat(kStat);
  if (!info.ok()) {
    opened.problem = WholeFileProblem::kSystem;
    opened.system = info.status();
  } else if (!info.value().regular) {
    opened.problem =
        info.value().directory ? WholeFileProblem::kFolder : WholeFileProblem::kNotRegular;
  } else {
    opened.file = std::move(file).value();
    opened.listed = info.value().size;
  }
  return opened;
}

WholeFile ReadWholeFile(std::string_view path, std::uint64_t cap) {
  RegularFile opened = OpenRegularFile(path);
  if (opened.problem != WholeFileProblem::kNone) {
    return Failed(opened.problem, std::move(opened.system));
  }
  if (opened.listed > cap) return Failed(WholeFileProblem::kTooLarge);
  // One byte more than the cap tells a file of the cap's size from a larger one.
  const std::uint64_t most = cap < UINT64_MAX ? cap + 1 : cap;
  WholeFile whole;
  std::string& bytes = whole.bytes;
  bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(opened.listed + kSlack, most)));
  std::size_t done = 0;
  for (;;) {
    if (done == bytes.size()) {
      if (done >= most) return Failed(WholeFileProblem::kTooLarge);
      bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(2 * bytes.size(), most)));
    }
    const Result<std::size_t> got =
        opened.file.ReadSome(bytes.data() + done, bytes.size() - done, kRead);
    if (!got.ok()) return Failed(WholeFileProblem::kSystem, got.status());
    if (got.value() == 0) break;
    done += got.value();
  }
  if (done > cap) return Failed(WholeFileProblem::kTooLarge);
  bytes.resize(done);
  Status closed = opened.file.Close(kClose);
  if (!closed.ok()) return Failed(WholeFileProblem::kSystem, std::move(closed));
  return whole;
}

}  // namespace kestrune
