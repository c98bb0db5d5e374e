#include "check/length/song_image.h"

namespace kestrune::check {

std::optional<length::SongImage> SongImageOf(const Inspection& inspection, int song) {
  if (!inspection.Loadable(song)) return std::nullopt;
  const auto index = static_cast<std::size_t>(song);
  const AySong& stored = inspection.read.file->songs[index];
  const InspectedSong& inspected = inspection.songs[index];
  // A loadable song has both records: a missing one keeps it from libgme.
  if (!stored.dataPosition || !stored.pointsPosition) return std::nullopt;
  return SongImageOfRecords(stored, inspected.libgmeBlocks);
}

}  // namespace kestrune::check
