// The emulation of one file's mend as a fresh run of kestrune-fix does it: the file's bytes on
// its standard input, the choices of the command line as its arguments, what it measured
// (EncodeMeasured) back on kMendJobResultFd. A fresh run, not a copy of the parent, because
// libgme reads memory it never set: a copy's proof would depend on what the run did before.
#ifndef KESTRUNE_FIX_MEND_JOB_H_
#define KESTRUNE_FIX_MEND_JOB_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/jobs/isolated_jobs.h"
#include "fix/mend_options.h"

namespace kestrune::fix {

// The hidden first argument that makes kestrune-fix run one mend job.
inline constexpr std::string_view kMendJobArgument = "--internal-mend-job";
inline constexpr int kMendJobResultFd = 3;
// The largest input a mend job takes: more than any .ay file that is read.
inline constexpr std::size_t kMaxMendJobBytes = std::size_t{4} << 20;

// The fresh run of `program` that measures and proves the mend of `bytes` with `options`.
check::IsolatedJobs::FreshJob MendJobChild(const std::string& program, std::string bytes,
                                           const MendOptions& options);

// The options of a mend job from its arguments (after the hidden one); nothing for arguments
// that MendJobChild did not make.
std::optional<MendOptions> ParseMendJobArguments(const std::vector<std::string>& arguments);

// What a mend job computes in this process: the file inspected, planned, measured and proved
// (with libgme too where it is built in), encoded as EncodeMeasured does.
std::string MeasureMendJob(std::string_view bytes, const MendOptions& options);

}  // namespace kestrune::fix

#endif  // KESTRUNE_FIX_MEND_JOB_H_
