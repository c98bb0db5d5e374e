// What a mend of one .ay file changes and what it leaves, decided from the findings of the
// inspection. Library code: no output, no process ends; work linear in the findings.
#ifndef KESTRUNE_FIX_MEND_PLAN_H_
#define KESTRUNE_FIX_MEND_PLAN_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "check/inspect/inspection.h"
#include "check/inspect/song_length.h"
#include "fix/mend_options.h"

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

// The plan for the inspected input.
MendPlan PlanMend(const check::Inspection& input, const MendOptions& options);

// Where a note is: "file" (song < 0), "song 2" (block < 0) or "song 2 block 1".
std::string PlaceName(int song, int block);

// The length the emulation found for a song: its suggested songlength and fadelength are what
// the mend writes.
struct FoundLength {
  int song = 0;
  check::SongLength found;
  bool operator==(const FoundLength&) const = default;
};

// How the song ends, for the report: "loop: intro 1 frame, loop 192 frames, exact".
std::string EndText(const check::SongLength& found);

// Whether the mend changes anything at all: what BuildMended would change beyond the layout.
bool NeedsMend(const check::Inspection& input, const MendPlan& plan,
               const std::vector<FoundLength>& lengths);

}  // namespace kestrune::fix

#endif  // KESTRUNE_FIX_MEND_PLAN_H_
