// The whole rip: a snapshot in, a verified description of its music out. Runs the snapshot's
// machine to find the play routine, runs it again to record what the routine uses, plans the
// blocks and the stub, builds the .ay in memory and plays it on the players' machine beside the
// game, frame for frame. Never prints and never writes a file: the caller writes what it returns.
#ifndef KESTRUNE_RIP_RIP_H_
#define KESTRUNE_RIP_RIP_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "check/length/song_length.h"
#include "rip/play_finder.h"
#include "rip/rip_plan.h"
#include "snapshot/snapshot.h"

namespace kestrune::rip {

struct RipOptions {
  std::uint32_t traceFrames = 30 * 50;       // the tracing window
  std::uint32_t verifyFrames = 3 * 60 * 50;  // at least; longer when the song's loop is
  std::string name;                          // the texts of the script; empty: no line
  std::string author;
  std::string misc;
  std::vector<std::uint8_t> rom;  // a ROM image the user has, or empty
  // The game's routine that starts a song from its beginning, given the song in A; each of
  // `songs` songs (A = 0 to songs - 1) becomes a song of the file.
  std::optional<std::uint16_t> songInit;
  std::uint32_t songs = 1;
};

struct RipOutcome {
  bool ok = false;
  std::string refusal;  // why there is no verified rip, when !ok
  std::vector<std::string> notes;
  PlayFinding finding;
  std::optional<std::uint32_t> firstCallFrame;
  std::optional<RipPlan> plan;
  length::SongLength length;                // the first song's
  std::vector<length::SongLength> lengths;  // each song's
  std::string script;                       // the description script, CR LF
  std::string ay;                           // the .ay file it builds
  std::uint32_t verifiedFrames = 0;
  std::uint64_t gameFramesRun = 0;
  // The tracing window the blocks come from, in frames from the snapshot's moment: --frames, or
  // longer when the verification reached bytes of the player that --frames did not (the first
  // few named, with the frame of their first use counted from the first call's).
  std::uint32_t tracedFrames = 0;
  std::uint32_t leastTracedFrames = 0;  // --frames
  bool traceExtended = false;
  std::vector<std::string> lateBytes;
};

RipOutcome Rip(const snapshot::Snapshot& snap, const RipOptions& options);

// "#C800"
std::string HexAddress(unsigned value);

}  // namespace kestrune::rip

#endif  // KESTRUNE_RIP_RIP_H_
