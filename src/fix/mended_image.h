// The mended file itself, built with Kestrune's own layout from what the players make of the
// input: the input's records with the plan's mends applied (lengths found, texts in their plain
// form, overlapping blocks merged into libgme's memory image, empty blocks left out), said as a
// description by the unpacker and built again by the builder's pipeline.
#ifndef KESTRUNE_FIX_MENDED_IMAGE_H_
#define KESTRUNE_FIX_MENDED_IMAGE_H_

#include <optional>
#include <string>
#include <vector>

#include "check/inspect/inspection.h"
#include "fix/mend_options.h"
#include "fix/mend_plan.h"

namespace kestrune::fix {

struct MendedImage {
  std::string bytes;              // the mended file; empty when `failure` is set
  std::vector<MendNote> changes;  // every change from the input
  std::optional<std::string> failure;
};

// The mended file; a failure for a plan that keeps the file (plan.blocked). Work and memory
// linear in the file and its blocks, and a 64 KiB memory image per song whose blocks overlap.
MendedImage BuildMended(const check::Inspection& input, const MendPlan& plan,
                        const std::vector<FoundLength>& lengths, const MendOptions& options);

}  // namespace kestrune::fix

#endif  // KESTRUNE_FIX_MENDED_IMAGE_H_
