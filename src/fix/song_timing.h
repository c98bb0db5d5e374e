// The song lengths of a mend, found by running the songs' code with the length search.
#ifndef KESTRUNE_FIX_SONG_TIMING_H_
#define KESTRUNE_FIX_SONG_TIMING_H_

#include <vector>

#include "check/inspect/inspection.h"
#include "fix/mend_options.h"
#include "fix/mend_plan.h"

namespace kestrune::fix {

// Finds the lengths of plan.timed by emulation of the input (as libgme loads it; where libgme
// cannot, as the reader finds it): the search's suggested length and fade. A song that has
// nothing to run is left out.
std::vector<FoundLength> FindLengths(const check::Inspection& input, const MendPlan& plan,
                                     const MendOptions& options);

}  // namespace kestrune::fix

#endif  // KESTRUNE_FIX_SONG_TIMING_H_
