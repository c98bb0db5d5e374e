/*
 * Hands each song of plan.timed, in order, to the length search as the image ReferenceImage picks.
 */
#include "fix/song_timing.h"

#include "fix/sound_proof.h"

namespace kestrune::fix {

std::vector<FoundLength> FindLengths(const check::Inspection& input, const MendPlan& plan,
                                     const MendOptions& options) {
  std::vector<FoundLength> found;
  for (const int song : plan.timed) {
    ProofReference reference{};
    const std::optional<length::SongImage> image = ReferenceImage(input, song, &reference);
    // Skipped songs leave no entry, so a result is matched by its song number, not its index.
    if (!image) continue;
    found.push_back({song, length::FindSongLength(*image, options.search)});
  }
  return found;
}

}  // namespace kestrune::fix
