// The unpacker on any bytes: whatever they are, it ends; every file it writes has a plain name,
// so nothing can land outside its folder; what it writes stays within kMaxUnpackedBytes; its
// script always builds, unless kestrune's layout cannot reach that far; and a description that
// says everything the file says builds back into an equivalent file, or the identical one.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "format/ay_reader.h"
#include "fuzz_target.h"
#include "unpack/unpack_command.h"
#include "unpack/unpack_folder.h"
#include "unpack/unpack_plan.h"

namespace {

void CheckPlan(std::string_view bytes) {
  const kestrune::AyReadResult read = kestrune::ReadAyFile(bytes);
  if (!read.file) return;
  const kestrune::UnpackPlan plan = kestrune::PlanUnpack(read);
  std::set<std::string_view> names;
  std::int64_t total = static_cast<std::int64_t>(plan.script.size());
  for (const kestrune::UnpackedBlockFile& block : plan.blockFiles) {
    FUZZ_CHECK(kestrune::IsPlainFileName(block.name));
    FUZZ_CHECK(names.insert(block.name).second);
    FUZZ_CHECK(block.bytes.size() <= 65535);
    total += static_cast<std::int64_t>(block.bytes.size());
  }
  if (!plan.refusal) FUZZ_CHECK(total <= kestrune::kMaxUnpackedBytes);
}

// The whole command, into a folder in memory, with --lossy and --verify: the rebuilt file may
// differ only where a report line says what --lossy wrote instead.
void CheckCommand(std::string_view bytes) {
  kestrune::UnpackOptions options;
  options.input = "fuzz.ay";
  options.lossy = true;
  options.verify = true;
  kestrune::MemoryUnpackFolder folder;
  const kestrune::UnpackOutcome outcome = kestrune::RunUnpackBytes(bytes, "fuzz", options, folder);
  FUZZ_CHECK(outcome.exitStatus == kestrune::kUnpackDone ||
             outcome.exitStatus == kestrune::kUnpackFailed);
  FUZZ_CHECK(outcome.exitStatus == kestrune::kUnpackDone || !outcome.report.empty());
  std::int64_t total = 0;
  for (const auto& [name, content] : folder.files()) {
    FUZZ_CHECK(kestrune::IsPlainFileName(name));
    total += static_cast<std::int64_t>(content.size());
  }
  FUZZ_CHECK(total <= kestrune::kMaxUnpackedBytes);
  const bool verified = outcome.report.find("verify: ") != std::string::npos;
  FUZZ_CHECK(folder.files().empty() == (outcome.exitStatus != kestrune::kUnpackDone && !verified));
  // Only the layout can keep kestrune from building the script: every value it holds is one the
  // language takes.
  constexpr std::string_view kStops = "kestrune stops with \"";
  for (std::size_t at = outcome.report.find(kStops); at != std::string::npos;
       at = outcome.report.find(kStops, at + 1)) {
    FUZZ_CHECK(outcome.report.compare(at + kStops.size(), 7, "Error: ") == 0);
  }
  const bool substituted = outcome.report.find("; --lossy: ") != std::string::npos;
  if (verified && !substituted) {
    FUZZ_CHECK(outcome.report.find("verify: identical\n") != std::string::npos ||
               outcome.report.find("verify: equivalent ") != std::string::npos);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckPlan(bytes);
  CheckCommand(bytes);
  return 0;
}
