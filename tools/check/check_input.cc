#include "check_input.h"

#include <memory>
#include <utility>

#include "base/failure.h"
#include "builder/block_files.h"
#include "builder/pipeline.h"
#include "driver/report.h"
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

// The whole file, read with one read when the system gives it all at once; or the failure.
Result<std::string> ReadWhole(const std::string& path, bool* too_large) {
  Result<InputFile> opened = InputFile::Open(path, /*nonblocking=*/true, FailureSite::kOpenScript);
  if (!opened.ok()) return std::move(opened).status();
  InputFile& file = opened.value();
  const Result<FileInfo> info = file.Stat(FailureSite::kStatScript);
  if (!info.ok()) return info.status();
  if (!info.value().regular) {
    // A folder, a device or a FIFO: nothing a player would load.
    Status failure = FailUnhandled(kIoAccessDenied, FailureSite::kStatScript);
    failure.AddHint(IoFailureHint(FailureSite::kStatScript, path, kNotRegular));
    return failure;
  }
  if (info.value().size > kMaxFileBytes) {
    *too_large = true;
    return std::string();
  }
  std::string bytes(static_cast<std::size_t>(info.value().size), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    const Result<std::size_t> got =
        file.ReadSome(bytes.data() + done, bytes.size() - done, FailureSite::kReadScript);
    if (!got.ok()) return got.status();
    if (got.value() == 0) break;  // shorter than it was a moment ago: what is there
    done += got.value();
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
    return Failed(input.path, false, FindingKind::kUnreadableFile, input.walkFailure);
  }
  if (input.script) {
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
