#include "check/inspect/check_input.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "base/failure.h"
#include "builder/block_files.h"
#include "builder/pipeline.h"
#include "cli/report.h"
#include "io/file_access.h"

namespace kestrune::check {
namespace {

// The name the builder's reports give the program that built, as `kestrune SCRIPT` prints them.
constexpr std::string_view kBuilderName = "kestrune";

FileReport Failed(std::string path, bool script, FindingKind kind, std::string detail) {
  FileReport report;
  report.path = std::move(path);
  report.script = script;
  Finding finding;
  finding.kind = kind;
  finding.detail = std::move(detail);
  report.findings.push_back(std::move(finding));
  return report;
}

void InspectInto(FileReport& report, std::string bytes) {
  report.bytes = std::make_shared<const std::string>(std::move(bytes));
  report.inspection = Inspect(*report.bytes);
}

// Why a file that is no regular file is not read, in the system's manner.
constexpr std::string_view kNotRegular = "Not a regular file";

// `path` opened as every input is: without waiting on a FIFO or a device, and only when it is a
// regular file (*not_regular tells that failure from the others).
Result<InputFile> OpenRegular(const std::string& path, FileInfo* info, bool* not_regular) {
  Result<InputFile> opened = InputFile::Open(path, /*nonblocking=*/true, FailureSite::kOpenScript);
  if (!opened.ok()) return opened;
  const Result<FileInfo> stat = opened.value().Stat(FailureSite::kStatScript);
  if (!stat.ok()) return stat.status();
  if (!stat.value().regular) {
    // A folder, a device or a FIFO: nothing a player would load.
    *not_regular = true;
    Status failure = FailUnhandled(kIoAccessDenied, FailureSite::kStatScript);
    failure.AddHint(IoFailureHint(FailureSite::kStatScript, path, kNotRegular));
    return failure;
  }
  *info = stat.value();
  return opened;
}

// The whole file, read to its end; or the failure. The size the system lists is only a first
// guess (files under /proc list 0): the reading stops at the end or past kMaxFileBytes.
Result<std::string> ReadWhole(const std::string& path, bool* too_large) {
  FileInfo info;
  bool not_regular = false;
  Result<InputFile> opened = OpenRegular(path, &info, &not_regular);
  if (!opened.ok()) return std::move(opened).status();
  InputFile& file = opened.value();
  if (info.size > kMaxFileBytes) {
    *too_large = true;
    return std::string();
  }
  // Room for what is listed and a little more, so that a file of the listed size ends with a
  // read of 0 bytes without growing the buffer.
  std::string bytes(static_cast<std::size_t>(info.size) + 4096, '\0');
  std::size_t done = 0;
  for (;;) {
    if (done == bytes.size()) {
      if (done > kMaxFileBytes) {
        *too_large = true;
        return std::string();
      }
      bytes.resize(std::min<std::size_t>(2 * bytes.size(), kMaxFileBytes + 1));
    }
    const Result<std::size_t> got =
        file.ReadSome(bytes.data() + done, bytes.size() - done, FailureSite::kReadScript);
    if (!got.ok()) return got.status();
    if (got.value() == 0) break;
    done += got.value();
  }
  if (done > kMaxFileBytes) {
    *too_large = true;
    return std::string();
  }
  bytes.resize(done);
  KESTRUNE_RETURN_IF_ERROR(file.Close(FailureSite::kCloseScript));
  return bytes;
}

// The report of a script that kestrune built into `image`, or of its failure.
FileReport ScriptReport(std::string path, Result<std::string> image) {
  if (!image.ok()) {
    const std::string text = FormatReport(image.status(), kBuilderName);
    // The finding's detail is the report without the line end that closes it; the lines
    // within keep theirs.
    const std::size_t end = text.find_last_not_of("\r\n");
    FileReport report = Failed(std::move(path), true, FindingKind::kScriptError,
                               text.substr(0, end == std::string::npos ? 0 : end + 1));
    report.buildReport = text;
    report.buildHints = image.status().hints();
    return report;
  }
  FileReport report;
  report.path = std::move(path);
  report.script = true;
  InspectInto(report, std::move(image).value());
  return report;
}

}  // namespace

bool IsScriptName(std::string_view path) {
  constexpr std::string_view kExtension = ".ini";
  if (path.size() < kExtension.size()) return false;
  const std::string_view end = path.substr(path.size() - kExtension.size());
  for (std::size_t i = 0; i < kExtension.size(); ++i) {
    const char c = end[i];
    const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower != kExtension[i]) return false;
  }
  return true;
}

FileReport CheckOne(const CheckInput& input) {
  if (!input.walkFailure.empty()) {
    return Failed(input.path, false, FindingKind::kUnreadableFolder, input.walkFailure);
  }
  if (input.script) {
    // A script that is no regular file is not read at all, as a file of any other name: the
    // builder would wait on a FIFO for a writer.
    // Any other failure to open it is the builder's to report, as kestrune would.
    FileInfo info;
    bool not_regular = false;
    const Result<InputFile> opened = OpenRegular(input.path, &info, &not_regular);
    if (not_regular) {
      return Failed(input.path, false, FindingKind::kUnreadableFile,
                    FailureReason(opened.status()));
    }
    DiskBlockFiles block_files;
    return ScriptReport(input.path, BuildAyImageFromScript(input.path, block_files));
  }
  bool too_large = false;
  Result<std::string> bytes = ReadWhole(input.path, &too_large);
  if (!bytes.ok()) {
    // The system's own words for what went wrong: "Permission denied", "Not a directory".
    return Failed(input.path, false, FindingKind::kUnreadableFile, FailureReason(bytes.status()));
  }
  if (too_large) return Failed(input.path, false, FindingKind::kFileTooLarge, std::string());
  return CheckBytes(input.path, std::move(bytes).value());
}

FileReport CheckBytes(std::string path, std::string bytes) {
  FileReport report;
  report.path = std::move(path);
  InspectInto(report, std::move(bytes));
  return report;
}

FileReport CheckScriptBytes(std::string path, std::string_view script,
                            BlockFileSource& block_files) {
  return ScriptReport(std::move(path), BuildAyImage(script, block_files));
}

}  // namespace kestrune::check
