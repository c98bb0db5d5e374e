// One row of the fault table: how the fault is made, the report the program must print, its exit
// status, and what the run's folder holds afterwards.
#ifndef KESTRUNE_TESTS_FAULTS_FAULT_ROW_H_
#define KESTRUNE_TESTS_FAULTS_FAULT_ROW_H_

#include <sys/resource.h>
#include <sys/types.h>

#include <cerrno>
#include <filesystem>
#include <ostream>
#include <string>

namespace kestrune::faults {

// The user of the unprivileged rows when the tests run as root.
constexpr uid_t kNobody = 65534;

// A call of the program that the preloaded library makes go wrong (see fault_shim.cc).
struct Shim {
  const char* call = nullptr;  // none: the library is not loaded
  const char* path = nullptr;
  int nth = 1;
  const char* action = "fail";
  int error = EIO;
};

enum class After {
  kUnchanged,  // the folder exactly as before
  kWritten,    // only `written` changed: it holds the image of the standard block
  kStreamed,   // the folder as before, and the output (a FIFO) carried the image
};

struct Row {
  const char* name = "";
  const char* fault = "";  // how the fault is made
  void (*prepare)(const std::filesystem::path& folder) = nullptr;
  std::string argument = "tune.ini";
  Shim shim = {};
  // Run as an ordinary user: nobody, when the tests run as root, who passes every permission
  // bit. `owned_by_root` then gives parts of the fixture back to root.
  bool unprivileged = false;
  void (*owned_by_root)(const std::filesystem::path& folder) = nullptr;
  // A resource limit set for the program, and its value.
  int limit = -1;
  rlim_t limit_value = 0;
  // The run's folder is a tmpfs with these options, in a mount namespace of its own.
  const char* tmpfs = nullptr;
  bool read_only_tmpfs = false;  // that tmpfs made read-only once the fixture is in
  int signal = 0;                // sent while the shim holds the program in a write
  std::string report = "";       // standard output, whole
  int exit_status = 1;           // 128 + N: ended by signal N
  After after = After::kUnchanged;
  const char* written = "tune.ay";  // the file that receives the output
  const char* altered = nullptr;    // a file that the fault itself changes, left out of the
                                    // comparison
};

inline void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

}  // namespace kestrune::faults

#endif  // KESTRUNE_TESTS_FAULTS_FAULT_ROW_H_
