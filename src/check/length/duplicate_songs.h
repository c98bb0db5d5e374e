// kestrune-check --duplicates: the songs of a collection grouped by the music they play, by a
// fingerprint of what a listener hears (length/heard_fingerprint.h), whatever their files'
// headers, texts, layout or load addresses say. The emulation runs on every processor, one file
// at a time on each; the memory is a machine per processor and a few words per song.
#ifndef KESTRUNE_CHECK_LENGTH_DUPLICATE_SONGS_H_
#define KESTRUNE_CHECK_LENGTH_DUPLICATE_SONGS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "check/run/check_options.h"

namespace kestrune::check {

// The frames fingerprinted from a song's first sound (30 s), unless --frames says otherwise, and
// the frames of silence a song may start with.
inline constexpr std::uint32_t kDefaultFingerprintFrames = 1500;
inline constexpr std::uint32_t kMaxLeadingSilence = 500;

struct DuplicateSong {
  std::string file;
  int song = 0;
  std::uint32_t offset = 0;  // the frames before it first sounds
};

struct DuplicatesRun {
  std::vector<std::vector<DuplicateSong>> groups;  // two songs or more each, in input order
  std::size_t files = 0;
  std::size_t songs = 0;  // fingerprinted: loadable, and sounding within the frames run
};

// Fingerprints every song of the .ay files and scripts that options.paths name (folders walked
// as the check walks them) on options.jobs threads (0: one per processor).
DuplicatesRun FindDuplicateSongs(const CheckOptions& options);

// The report: a line per group, then a line that counts them; with `json` one object per group
// per line, {"songs": [{"file": F, "song": N}, ...], "offset_frames": [N, ...]}.
std::string DuplicatesReport(const DuplicatesRun& run, bool json);

}  // namespace kestrune::check

#endif  // KESTRUNE_CHECK_LENGTH_DUPLICATE_SONGS_H_
