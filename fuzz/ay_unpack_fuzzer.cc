// The unpacker on any bytes: whatever they are, it ends; every file it writes has a plain name,
// so nothing can land outside its folder; what it writes stays within kMaxUnpackedBytes; its
// script always builds, unless kestrune's layout cannot reach that far; and a description that
// says everything the file says builds back into an equivalent file, or the identical one.
// Block names hold their song and block numbers, so no two blocks share one by accident.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_target.h"
#include "unpack/unpack_command.h"
#include "unpack/unpack_folder.h"
#include "unpack/unpack_plan.h"

namespace {

// The whole command, into a folder in memory, with --lossy and --verify: the rebuilt file may
// differ only where a report line says what --lossy wrote instead.
void Check(std::string_view bytes) {
  kestrune::UnpackOptions options;
  options.input = "fuzz.ay";
  options.lossy = true;
  options.verify = true;
  kestrune::MemoryUnpackFolder folder;
  const kestrune::UnpackOutcome outcome = kestrune::RunUnpackBytes(bytes, "fuzz", options, folder);
  FUZZ_CHECK(outcome.done || !outcome.report.empty());
  std::int64_t total = 0;
  for (const auto& [name, content] : folder.files()) {
    FUZZ_CHECK(kestrune::IsPlainFileName(name));
    if (name != "fuzz.ini") FUZZ_CHECK(content.size() <= 65535);  // a block file
    total += static_cast<std::int64_t>(content.size());
  }
  FUZZ_CHECK(total <= kestrune::kMaxUnpackedBytes);
  // The report's lines: texts of the file stand in them only quoted, without line ends.
  bool verified = false;  // a line "verify: ..."
  bool identical_or_equivalent = false;
  bool substituted = false;  // a report of a field the script cannot say as it is
  std::size_t begin = 0;
  for (std::size_t end; (end = outcome.report.find('\n', begin)) != std::string::npos;
       begin = end + 1) {
    const std::string_view line = std::string_view(outcome.report).substr(begin, end - begin);
    if (line.substr(0, 8) == "verify: ") {
      verified = true;
      identical_or_equivalent = line == "verify: identical" || line.substr(8, 11) == "equivalent ";
    } else if (line.substr(0, 2) != "  " && line.find("; --lossy: ") != std::string_view::npos) {
      substituted = true;
    }
    // Only the layout can keep kestrune from building the script: every value it holds is one
    // the language takes.
    constexpr std::string_view kStops = "kestrune stops with \"";
    if (line.substr(0, 14) == "file: layout: ") {
      FUZZ_CHECK(line.substr(14, kStops.size()) == kStops);
      FUZZ_CHECK(line.substr(14 + kStops.size(), 7) == "Error: ");
    }
  }
  FUZZ_CHECK(begin == outcome.report.size());  // every line ended
  FUZZ_CHECK(folder.files().empty() == (!outcome.done && !verified));
  if (verified && !substituted) FUZZ_CHECK(identical_or_equivalent);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Check(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
