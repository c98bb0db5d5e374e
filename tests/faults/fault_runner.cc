#include "fault_runner.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/file_bytes.h"

extern char** environ;

namespace kestrune::faults {
namespace {

namespace fs = std::filesystem;

// The output's temporary file: ".<output name>.XXXXXX", the name cut when it is long. No fixture
// has another name that begins with a full stop.
bool HasTemporary(const fs::path& folder) {
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().string().rfind('.', 0) == 0) return true;
  }
  return false;
}

// The test's environment without any fault of an outer run, and for a row with a shim the
// library preloaded and told its fault.
std::vector<std::string> Environment(const Row& row, const fs::path& marks) {
  std::vector<std::string> words;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    if (std::strncmp(*variable, "KESTRUNE_FAULT_", 15) == 0) continue;
    if (row.shim.call != nullptr && std::strncmp(*variable, "ASAN_OPTIONS=", 13) == 0) continue;
    words.push_back(*variable);
  }
  if (row.shim.call == nullptr) return words;
  words.push_back(std::string("LD_PRELOAD=") + KESTRUNE_FAULT_SHIM);
  // A sanitizer runtime wants to come first; the shim forwards to it, so let it come second.
  const char* asan = std::getenv("ASAN_OPTIONS");
  words.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "") + (asan && *asan ? ":" : "") +
                  "verify_asan_link_order=0");
  words.push_back(std::string("KESTRUNE_FAULT_CALL=") + row.shim.call);
  if (row.shim.path) words.push_back(std::string("KESTRUNE_FAULT_PATH=") + row.shim.path);
  words.push_back("KESTRUNE_FAULT_NTH=" + std::to_string(row.shim.nth));
  words.push_back(std::string("KESTRUNE_FAULT_ACTION=") + row.shim.action);
  words.push_back("KESTRUNE_FAULT_ERRNO=" + std::to_string(row.shim.error));
  words.push_back("KESTRUNE_FAULT_MARK=" + (marks / "mark").string());
  words.push_back("KESTRUNE_FAULT_FIRED=" + (marks / "fired").string());
  return words;
}

}  // namespace

FaultRun RunRow(const Row& row, const fs::path& folder, const fs::path& marks, bool as_nobody) {
  FaultRun fault_run;
  testing::RunOptions options;
  // The shim and the limits act on the program's own process, never on an emulator's.
  options.launched = false;
  options.environment = Environment(row, marks);
  options.umask = 022;
  if (as_nobody) options.user = static_cast<int>(kNobody);
  if (row.limit >= 0) {
    options.limits.push_back({row.limit, static_cast<std::uint64_t>(row.limit_value)});
  }
  options.signal = row.signal;
  options.signal_when = marks / "mark";
  options.before_signal = [&] { fault_run.temporary_seen = HasTemporary(folder); };
  options.time_limit = std::chrono::seconds(20);
  fault_run.run = testing::RunProgram(KESTRUNE_BINARY, {row.argument}, folder, options);
  return fault_run;
}

bool RunsUnderAsan() {
  if (const char* flag = std::getenv("KESTRUNE_UNDER_ASAN"); flag && std::strcmp(flag, "1") == 0) {
    return true;
  }
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#endif
#endif
  // The program may be instrumented on its own.
  const std::string program = testing::ReadFile(KESTRUNE_BINARY);
  return program.find("__asan_init") != std::string::npos;
}

}  // namespace kestrune::faults
