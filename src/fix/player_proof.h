// A second side of the proof where a real player is at hand: the player itself plays each song
// of the input and of the mended file for its first seconds, and the samples must be equal.
// Behind a function type, so that the mend does not depend on the player's library.
#ifndef KESTRUNE_FIX_PLAYER_PROOF_H_
#define KESTRUNE_FIX_PLAYER_PROOF_H_

#include <functional>
#include <optional>
#include <string_view>

namespace kestrune::fix {

// Plays song `song` of `before` and of `after` and says whether they sound the same; nothing
// when the player does not start the input's song, so that there is nothing to compare.
using PlayerComparer =
    std::function<std::optional<bool>(std::string_view before, std::string_view after, int song)>;

// libgme's, over the first `seconds` of each song. Defined only where libgme is built in
// (KESTRUNE_FIX_LIBGME).
PlayerComparer LibgmeComparer(int seconds);

}  // namespace kestrune::fix

#endif  // KESTRUNE_FIX_PLAYER_PROOF_H_
