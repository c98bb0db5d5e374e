// The proof that a mend left the music alone: a song of the input and the same song of the
// mended file, played side by side, give the same sound stream frame for frame.
#ifndef KESTRUNE_FIX_SOUND_PROOF_H_
#define KESTRUNE_FIX_SOUND_PROOF_H_

#include <cstdint>
#include <optional>

#include "check/inspect/inspection.h"
#include "check/length/song_length.h"
#include "fix/sound_stream.h"

namespace kestrune::fix {

// Where the input's side of a song comes from.
enum class ProofReference : std::uint8_t {
  kLibgme,  // what libgme loads of it (the blocks it loads, cut as it cuts them)
  kReader,  // libgme cannot load the song: every block the reader finds, cut at #FFFF
};

struct SongProof {
  int song = 0;
  ProofReference reference = ProofReference::kLibgme;
  std::uint32_t frames = 0;  // compared
  bool same = false;
  std::uint32_t firstDifferent = 0;  // the first frame that differs, when !same
  // The seconds a player played of both files (PlayerComparer), 0 when none did, and whether
  // they sounded the same.
  int playerSeconds = 0;
  bool playerSame = true;
  bool operator==(const SongProof&) const = default;
};

// The song as the proof plays it from the input: libgme's view when it loads the song, else the
// reader's. Nothing for a song that has neither records nor blocks to play.
std::optional<length::SongImage> ReferenceImage(const check::Inspection& input, int song,
                                                ProofReference* reference);

// Plays `before` and `after` side by side for `frames` frames and says whether every frame
// sounds the same.
SongProof ProveSong(const length::SongImage& before, const length::SongImage& after,
                    std::uint32_t frames, const SoundStreamMaker& streams);

}  // namespace kestrune::fix

#endif  // KESTRUNE_FIX_SOUND_PROOF_H_
