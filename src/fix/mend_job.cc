#include "fix/mend_job.h"

#include <utility>

#include "fix/file_mend.h"

namespace kestrune::fix {
namespace {

#ifdef KESTRUNE_FIX_LIBGME
// The seconds of each song that libgme plays of both files, where it is built in.
constexpr int kLibgmeProofSeconds = 3;
#endif

}  // namespace

check::IsolatedJobs::FreshJob MendJobChild(const std::string& program, std::string bytes,
                                           const MendOptions& options) {
  check::IsolatedJobs::FreshJob child;
  child.program = program;
  child.name = "kestrune-fix";  // the name libgme's failed assertions give
  // The search and the proof's stretch are the program's own: only the command line's choices
  // travel.
  child.arguments = {std::string(kMendJobArgument), std::string(ChoiceName(options.lengths)),
                     std::string(ChoiceName(options.texts))};
  child.input = std::move(bytes);
  child.resultFd = kMendJobResultFd;
  return child;
}

std::optional<MendOptions> ParseMendJobArguments(const std::vector<std::string>& arguments) {
  if (arguments.size() != 2) return std::nullopt;
  const auto lengths = ChoiceNamed<LengthChoice>(kLengthChoiceNames, arguments[0]);
  const auto texts = ChoiceNamed<TextChoice>(kTextChoiceNames, arguments[1]);
  if (!lengths || !texts) return std::nullopt;
  MendOptions options;
  options.lengths = *lengths;
  options.texts = *texts;
  return options;
}

std::string MeasureMendJob(std::string_view bytes, const MendOptions& options) {
  const check::Inspection input = check::Inspect(bytes);
  PlayerCheck player;
#ifdef KESTRUNE_FIX_LIBGME
  player = {LibgmeComparer(kLibgmeProofSeconds), kLibgmeProofSeconds};
#endif
  const MendPlan plan = PlanMend(input, options);
  return EncodeMeasured(MeasureAndProve(input, plan, options,
                                        MachineSoundStreams(options.search.frameTstates),
                                        player.compare ? &player : nullptr));
}

}  // namespace kestrune::fix
