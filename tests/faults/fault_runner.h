// Runs the program for a fault row, on the runner of every end-to-end test: the shim preloaded
// with the row's fault, the row's user, resource limit and signal, a file creation mask of 022,
// and 20 seconds before a run counts as hung.
#ifndef KESTRUNE_TESTS_FAULTS_FAULT_RUNNER_H_
#define KESTRUNE_TESTS_FAULTS_FAULT_RUNNER_H_

#include <filesystem>

#include "fault_row.h"
#include "support/run_program.h"

namespace kestrune::faults {

struct FaultRun {
  testing::ProgramRun run;
  bool temporary_seen = false;  // a temporary output existed when the signal was sent
};

// Runs the program on the row's argument in `folder`; the shim leaves its marks in `marks`.
// `as_nobody` runs it as kNobody.
FaultRun RunRow(const Row& row, const std::filesystem::path& folder,
                const std::filesystem::path& marks, bool as_nobody);

// Whether the program runs under AddressSanitizer: the rows are built with it, the program
// contains its runtime, or KESTRUNE_UNDER_ASAN=1 says so.
bool RunsUnderAsan();

}  // namespace kestrune::faults

#endif  // KESTRUNE_TESTS_FAULTS_FAULT_RUNNER_H_
