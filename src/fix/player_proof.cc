/*
 * Opens a separate libgme player on a copy of each file's bytes, renders the same song from both
 * for equally long, and compares the samples exactly, with no tolerance.
 */
#include "fix/player_proof.h"

#include <cstdint>
#include <string>
#include <vector>

#include "check/play/gme_player.h"

namespace kestrune::fix {

PlayerComparer LibgmeComparer(int seconds) {
  return
      [seconds](std::string_view before, std::string_view after, int song) -> std::optional<bool> {
        std::string error;
        std::optional<check::GmePlayer> first =
            check::GmePlayer::Open(std::vector<std::uint8_t>(before.begin(), before.end()), &error);
        if (!first || !first->Start(song).started()) return std::nullopt;
        std::optional<check::GmePlayer> second =
            check::GmePlayer::Open(std::vector<std::uint8_t>(after.begin(), after.end()), &error);
        // The input's song has started by here, so a mended song that does not start counts as a
        // difference, not as nothing to compare.
        if (!second || !second->Start(song).started()) return false;
        const check::StereoSound heard = first->Render(seconds, &error);
        const check::StereoSound mended = second->Render(seconds, &error);
        return heard.samples == mended.samples;
      };
}

}  // namespace kestrune::fix
