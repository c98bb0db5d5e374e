// What a mend of one .ay file changes and what it leaves, decided from the findings of the
// inspection; and the mended file itself, built with Kestrune's own layout from what the
// players make of the input (the unpacker's description of it, built again by the pipeline).
//
// Library code: no output, no process ends; work bounded as the reader's and the builder's.
#ifndef KESTRUNE_FIX_MEND_PLAN_H_
#define KESTRUNE_FIX_MEND_PLAN_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fix/mend_options.h"
#include "inspection.h"

namespace kestrune::fix {

// One line of a mend's report: where ("file", "song 2", "song 2 block 1") and what.
struct MendNote {
  std::string where;
  std::string text;
  bool operator==(const MendNote&) const = default;
};

struct MendPlan {
  // What stays as it is because mending it would change what some player plays, or what a
  // player makes of the file: each keeps the file from counting as mended.
  std::vector<MendNote> left;
  // Set when something left keeps the whole file from being rebuilt (a song no player can
  // start, a text a script cannot hold, a special player ...): the file is not written at all.
  bool blocked = false;
  // What stays as it is and harms no player's music (a file version, a text with bytes above
  // 127): said, never counted against the file.
  std::vector<MendNote> kept;
  // The songs whose length the emulation is to find, in order.
  std::vector<int> timed;
  // Something other than the song lengths needs mending.
  bool layoutMends = false;
  // What the players other than libgme made of the input, where they made something else of it
  // than libgme, and what they now get.
  std::vector<MendNote> players;
};

// The plan for the inspected input. REQUIRES: input's bytes outlive nothing here.
MendPlan PlanMend(const check::Inspection& input, const MendOptions& options);

// A length the emulation found for a song, and how the song ends, for the report.
struct FoundLength {
  int song = 0;
  std::uint16_t length = 0;  // frames
  std::uint16_t fade = 0;
  std::string how;  // "loop: intro 1 frame, loop 192 frames, exact"
  bool operator==(const FoundLength&) const = default;
};

// Finds the lengths of plan.timed by emulation of the input (as libgme loads it; where libgme
// cannot, as the reader finds it). A song the emulation cannot run is left out.
std::vector<FoundLength> FindLengths(const check::Inspection& input, const MendPlan& plan,
                                     const MendOptions& options);

struct MendedImage {
  std::string bytes;              // the mended file; empty when `failure` is set
  std::vector<MendNote> changes;  // in file order: every change from the input
  std::optional<std::string> failure;
};

// The mended file; a failure for a plan that keeps the file (plan.blocked).
MendedImage BuildMended(const check::Inspection& input, const MendPlan& plan,
                        const std::vector<FoundLength>& lengths, const MendOptions& options);

// Whether the mend changes anything at all: what BuildMended would change beyond the layout.
bool NeedsMend(const check::Inspection& input, const MendPlan& plan,
               const std::vector<FoundLength>& lengths);

}  // namespace kestrune::fix

#endif  // KESTRUNE_FIX_MEND_PLAN_H_
