// The mend of one file from start to end: the plan, the lengths found by emulation, the mended
// file and the proof of every song. Split in two so that the emulation (MeasureAndProve, the
// costly half) can run in a child process and send back a few lines of text, from which the
// caller finishes the mend again at little cost (FinishMend).
#ifndef KESTRUNE_FIX_FILE_MEND_H_
#define KESTRUNE_FIX_FILE_MEND_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/inspect/inspection.h"
#include "fix/mend_options.h"
#include "fix/mend_plan.h"
#include "fix/mended_image.h"
#include "fix/player_proof.h"
#include "fix/song_timing.h"
#include "fix/sound_proof.h"
#include "fix/sound_stream.h"

namespace kestrune::fix {

// What the emulation found: the lengths of the timed songs and the proof of every song.
struct Measured {
  std::vector<FoundLength> lengths;
  std::vector<SongProof> proofs;
  std::optional<std::string> failure;  // the mended file could not be built
  bool operator==(const Measured&) const = default;
};

// A player that plays the songs of both files besides, and for how long.
struct PlayerCheck {
  PlayerComparer compare;
  int seconds = 0;
};

// Finds the lengths, builds the mended file and plays every song of it beside the input's,
// with `streams` and, for the songs the inspection finds the player can load, with `player`
// when it is given. Without a mend to make (NeedsMend false) nothing is proved.
Measured MeasureAndProve(const check::Inspection& input, const MendPlan& plan,
                         const MendOptions& options, const SoundStreamMaker& streams,
                         const PlayerCheck* player = nullptr);

// Measured as lines of text, and back; nothing for text that no EncodeMeasured wrote.
std::string EncodeMeasured(const Measured& measured);
std::optional<Measured> DecodeMeasured(std::string_view text);

enum class MendOutcome : std::uint8_t {
  kNothingToMend,  // the file is right as it is
  kMended,         // the mended file is in `image`, and every song proved the same
  kNotMended,      // something left keeps the whole file from a mend (plan.blocked)
  kProofFailed,    // a song of the mended file sounds different: nothing is written
  kFailed,         // the mended file could not be built
};

struct FileMend {
  MendOutcome outcome = MendOutcome::kNothingToMend;
  MendPlan plan;
  std::vector<FoundLength> lengths;
  std::vector<SongProof> proofs;
  MendedImage image;
  std::string failure;

  // Counts as mended or as needing nothing: nothing left, and the proof held.
  bool Good() const {
    return (outcome == MendOutcome::kMended || outcome == MendOutcome::kNothingToMend) &&
           plan.left.empty();
  }
};

// The mend from the plan and what the emulation found (in this process or in a child).
FileMend FinishMend(const check::Inspection& input, MendPlan plan, const Measured& measured,
                    const MendOptions& options);

// The whole mend in this process.
FileMend MendFile(const check::Inspection& input, const MendOptions& options,
                  const SoundStreamMaker& streams, const PlayerCheck* player = nullptr);

}  // namespace kestrune::fix

#endif  // KESTRUNE_FIX_FILE_MEND_H_
