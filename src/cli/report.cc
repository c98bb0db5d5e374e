/*
 * Turns a failed Status into text and leaves the printing to the caller. The kind of failure
 * chooses the shape: line, build and check failures become one line through ReportLine, while file
 * and memory failures become two, with a code location that HexLocation looks up from the status's
 * site. FormatHints stands apart, so that hints can go elsewhere than the report.
 */
#include "cli/report.h"

#include <array>
#include <cstdio>

#include "io/io_failure.h"

namespace kestrune {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

// The code location the two-line report shows for a failure at `site`: a fixed number for each
// place, so that a report names the place that failed; the numbers never change.
std::uint32_t ReportedLocation(std::uint32_t site) {
  switch (static_cast<FailureSite>(site)) {
    case FailureSite::kOpenScript:
      return 0x00401010;
    case FailureSite::kStatScript:
      return 0x00401020;
    case FailureSite::kReadScript:
      return 0x00401030;
    case FailureSite::kCloseScript:
      return 0x00401040;
    case FailureSite::kMeasureBlockFile:
      return 0x00402010;
    case FailureSite::kCloseMeasuredBlockFile:
      return 0x00402020;
    case FailureSite::kOpenCopiedBlockFile:
      return 0x00403010;
    case FailureSite::kStatCopiedBlockFile:
      return 0x00403020;
    case FailureSite::kReadCopiedBlockFile:
      return 0x00403030;
    case FailureSite::kCloseCopiedBlockFile:
      return 0x00403040;
    case FailureSite::kCreateOutput:
      return 0x00404010;
    case FailureSite::kWriteOutput:
      return 0x00404020;
    case FailureSite::kSyncOutput:
      return 0x00404030;
    case FailureSite::kCloseOutput:
      return 0x00404040;
    case FailureSite::kReplaceOutput:
      return 0x00404050;
    case FailureSite::kAllocate:
      return 0x00405010;
  }
  // Reached when `site` matches none of the cases; the report then shows 00000000.
  return 0;
}

std::string HexLocation(std::uint32_t site) {
  // Room for eight digits and the terminating zero that snprintf adds. kOpenScript, for one, gives
  // "00401010", its leading zeros kept by the width of 8.
  std::array<char, 9> digits;
  std::snprintf(digits.data(), digits.size(), "%08X",
                static_cast<unsigned>(ReportedLocation(site)));
  return std::string(digits.data(), 8);
}

}  // namespace

// FormatReport comes here for kLine, kBuild and kCheck only; it lays out the other kinds itself.
std::string ReportLine(const Status& status) {
  switch (status.kind()) {
    case FailureKind::kLine:
      return "Error in line number " + std::to_string(status.line()) + ": " + status.message();
    case FailureKind::kBuild:
      return "Error: " + status.message();
    default:
      return status.message();
  }
}

std::string FormatReport(const Status& status, std::string_view program_name) {
  std::string text;
  switch (status.kind()) {
    case FailureKind::kLine:
    case FailureKind::kBuild:
    case FailureKind::kCheck:
      text = ReportLine(status);
      break;
    case FailureKind::kInOut:
    case FailureKind::kOutOfMemory: {
      const std::string_view kind =
          status.kind() == FailureKind::kInOut ? "EInOutError" : "EOutOfMemory";
      text.append("Exception ").append(kind).append(" in module ").append(program_name);
      text.append(" at ").append(HexLocation(status.site())).append(".\n");
      text.append(status.message());
      // "Disk full" gains a full stop and "Disk full." keeps its one. The test for an empty
      // message must come first, as back() needs a character.
      if (!status.message().empty() && status.message().back() != '.') text.push_back('.');
      break;
    }
    case FailureKind::kNone:
      break;
  }
  // Added for every kind, so the cases above must not end their last line themselves.
  text.append(kLineEnd);
  return text;
}

std::string FormatHints(const Status& status) {
  std::string text;
  for (const std::string& hint : status.hints())
    text.append("kestrune: ").append(hint).append("\n");
  return text;
}

}  // namespace kestrune
