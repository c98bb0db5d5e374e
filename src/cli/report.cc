#include "cli/report.h"

#include <array>
#include <cstdio>

namespace kestrune {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

std::string HexLocation(std::uint32_t site) {
  std::array<char, 9> digits;
  std::snprintf(digits.data(), digits.size(), "%08X", static_cast<unsigned>(site));
  return std::string(digits.data(), 8);
}

}  // namespace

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
      if (!status.message().empty() && status.message().back() != '.') text.push_back('.');
      break;
    }
    case FailureKind::kNone:
      break;
  }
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
