/*
 * Picks the image a song is judged by, libgme's before the reader's, and compares two images by
 * running their sound streams in step.
 */
#include "fix/sound_proof.h"

#include "check/length/song_image.h"

namespace kestrune::fix {

std::optional<length::SongImage> ReferenceImage(const check::Inspection& input, int song,
                                                ProofReference* reference) {
  if (std::optional<length::SongImage> image = check::SongImageOf(input, song)) {
    *reference = ProofReference::kLibgme;
    return image;
  }
  *reference = ProofReference::kReader;
  // The reference already says kReader here, even when no image is returned.
  if (!input.read.file || song < 0 ||
      static_cast<std::size_t>(song) >= input.read.file->songs.size()) {
    return std::nullopt;
  }
  const AySong& stored = input.read.file->songs[static_cast<std::size_t>(song)];
  if (!stored.dataPosition || !stored.pointsPosition || stored.blocks.empty()) return std::nullopt;
  return check::SongImageOfRecords(stored, stored.blocks.size());
}

SongProof ProveSong(const length::SongImage& before, const length::SongImage& after,
                    std::uint32_t frames, const SoundStreamMaker& streams) {
  SongProof proof;
  proof.frames = frames;
  const std::unique_ptr<SoundStream> first = streams(before);
  const std::unique_ptr<SoundStream> second = streams(after);
  // Both streams advance once per pass, so equal frame numbers are compared. Frames count from 0:
  // if the first two match and the third differs, firstDifferent is 2. With `frames` 0 nothing
  // runs and the proof says same.
  for (std::uint32_t frame = 0; frame < frames; ++frame) {
    if (first->NextFrame() != second->NextFrame()) {
      proof.firstDifferent = frame;
      return proof;
    }
  }
  proof.same = true;
  return proof;
}

}  // namespace kestrune::fix
