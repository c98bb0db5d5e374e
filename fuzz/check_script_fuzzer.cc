// A script given to kestrune-check: built in memory as kestrune builds it, then inspected and
// reported. Whatever the bytes, a script that builds gives an image the reader takes without a
// finding and whose every song libgme may load; one that does not gives kestrune's report, whole,
// as the only finding; and both outputs are printable (the report keeps its CR LF), the JSON one
// valid line.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "check/inspect/check_input.h"
#include "check/report/json_report.h"
#include "check/report/text_report.h"
#include "fuzz_block_files.h"
#include "fuzz_target.h"
#include "support/json_value.h"

namespace {

using kestrune::check::FileReport;

// The JSON is read back up to this size: the reader of the tests is slow on the longest reports,
// some 100 KiB for a script of 2 KiB.
constexpr std::size_t kParsedJsonBytes = 16 * 1024;

void CheckBuild(const FileReport& report) {
  FUZZ_CHECK(report.script);
  if (report.inspection) {
    const kestrune::check::Inspection& inspection = *report.inspection;
    FUZZ_CHECK(inspection.read.file);
    FUZZ_CHECK(inspection.read.findings.empty());
    for (int song = 0; song < report.SongCount(); ++song) FUZZ_CHECK(inspection.Loadable(song));
    FUZZ_CHECK(report.findings.empty() && report.buildReport.empty());
    return;
  }
  FUZZ_CHECK(report.findings.size() == 1);
  FUZZ_CHECK(report.findings[0].kind == kestrune::check::FindingKind::kScriptError);
  const std::string& text = report.buildReport;
  FUZZ_CHECK(text.size() > 2 && text.compare(text.size() - 2, 2, "\r\n") == 0);
  FUZZ_CHECK(report.findings[0].detail == text.substr(0, text.find_last_not_of("\r\n") + 1));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  const FileReport report =
      kestrune::check::CheckScriptBytes("fuzz.ini", script, ServedBlockFiles());
  CheckBuild(report);

  std::string text;
  kestrune::check::AppendTextReport(report, true, text);
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    FUZZ_CHECK(c == '\n' || c == '\r' || (byte >= 0x20 && byte != 0x7F));
  }
  std::string json;
  kestrune::check::AppendJsonReport(report, json);
  FUZZ_CHECK(!json.empty() && json.find('\n') == json.size() - 1);
  if (json.size() <= kParsedJsonBytes) {
    const std::optional<kestrune::testing::JsonValue> parsed =
        kestrune::testing::ParseJson(std::string_view(json).substr(0, json.size() - 1));
    FUZZ_CHECK(parsed.has_value());
    FUZZ_CHECK(parsed->Find("songs")->array.size() == static_cast<std::size_t>(report.SongCount()));
  }
  return 0;
}
