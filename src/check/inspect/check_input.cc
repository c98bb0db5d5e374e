#include "check/inspect/check_input.h"

#include <memory>
#include <utility>

#include "base/failure.h"
#include "builder/block_files.h"
#include "builder/pipeline.h"
#include "cli/report.h"
#include "io/file_access.h"
#include "io/whole_file.h"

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

// The reason a finding gives for a file that was not read: the system's own words when it gave
// them ("Permission denied", "Not a directory"), else that it is no regular file.
std::string UnreadableReason(WholeFileProblem problem, const Status& system) {
  if (problem == WholeFileProblem::kSystem || !system.ok()) return FailureReason(system);
  return std::string(kNotRegular);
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
    const RegularFile opened = OpenRegularFile(input.path);
    const bool not_regular =
        opened.system.ok() && (opened.problem == WholeFileProblem::kFolder ||
                               opened.problem == WholeFileProblem::kNotRegular);
    if (not_regular) {
      return Failed(input.path, false, FindingKind::kUnreadableFile,
                    UnreadableReason(opened.problem, opened.system));
    }
    DiskBlockFiles block_files;
    return ScriptReport(input.path, BuildAyImageFromScript(input.path, block_files));
  }
  WholeFile whole = ReadWholeFile(input.path, kMaxFileBytes);
  if (whole.problem == WholeFileProblem::kTooLarge) {
    return Failed(input.path, false, FindingKind::kFileTooLarge, std::string());
  }
  if (!whole.ok()) {
    return Failed(input.path, false, FindingKind::kUnreadableFile,
                  UnreadableReason(whole.problem, whole.system));
  }
  return CheckBytes(input.path, std::move(whole.bytes));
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
