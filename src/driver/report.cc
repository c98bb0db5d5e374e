/*
 * Builds the program's usage text and the report of a failed run as strings, for the caller to
 * print. FormatReport picks one line or two by the kind of failure, and ProgramName supplies a
 * bare file name from a path.
 */
#include "driver/report.h"

#include <array>
#include <cstdio>

namespace kestrune {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

std::string HexLocation(std::uint32_t site) {
  // Eight digits and the terminating zero of snprintf: a site of 0x1A gives "0000001A".
  std::array<char, 9> digits;
  std::snprintf(digits.data(), digits.size(), "%08X", static_cast<unsigned>(site));
  return std::string(digits.data(), 8);
}

}  // namespace

std::string UsageText() { return "    Usage:\r\n  Kestrune [inifilename]\r\n"; }

std::string FormatReport(const Status& status, std::string_view program_name) {
  std::string text;
  switch (status.kind()) {
    case FailureKind::kLine:
      text = "Error in line number " + std::to_string(status.line()) + ": " + status.message();
      break;
    case FailureKind::kBuild:
      text = "Error: " + status.message();
      break;
    case FailureKind::kCheck:
      text = status.message();
      break;
    case FailureKind::kInOut:
    case FailureKind::kOutOfMemory: {
      const std::string_view kind =
          status.kind() == FailureKind::kInOut ? "EInOutError" : "EOutOfMemory";
      text.append("Exception ").append(kind).append(" in module ").append(program_name);
      text.append(" at ").append(HexLocation(status.site())).append(".\n");
      text.append(status.message());
      // An empty message gets no full stop, and back() is not called on it.
      if (!status.message().empty() && status.message().back() != '.') text.push_back('.');
      break;
    }
    case FailureKind::kNone:
      break;
  }
  text.append(kLineEnd);
  return text;
}

// Both kinds of slash count: "bin\tools/kestrune" gives "kestrune". A path that ends in a slash
// leaves nothing, and the fixed name stands in. The result may point into the caller's bytes, so
// it must not outlive them.
std::string_view ProgramName(std::string_view invoked_as) {
  const std::size_t slash = invoked_as.find_last_of("/\\");
  if (slash != std::string_view::npos) invoked_as.remove_prefix(slash + 1);
  return invoked_as.empty() ? std::string_view("kestrune") : invoked_as;
}

}  // namespace kestrune
