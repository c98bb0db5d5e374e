#include "check/length/song_image.h"

namespace kestrune::check {

std::optional<length::SongImage> SongImageOf(const Inspection& inspection, int song) {
  if (!inspection.Loadable(song)) return std::nullopt;
  const auto index = static_cast<std::size_t>(song);
  const AySong& stored = inspection.read.file->songs[index];
  const InspectedSong& inspected = inspection.songs[index];
  // A loadable song has both records: a missing one keeps it from libgme.
  if (!stored.dataPosition || !stored.pointsPosition) return std::nullopt;
  length::SongImage image;
  image.init = stored.points.init;
  image.interrupt = stored.points.interrupt;
  image.stack = stored.points.stack;
  image.hiReg = stored.data.hiReg;
  image.loReg = stored.data.loReg;
  image.blocks.reserve(inspected.libgmeBlocks);
  for (std::size_t j = 0; j < inspected.libgmeBlocks; ++j) {
    const AyBlock& block = stored.blocks[j];
    const auto loaded = static_cast<std::size_t>(inspected.blocks[j].loaded);
    length::Block& copy = image.blocks.emplace_back();
    copy.address = block.entry.address;
    copy.bytes.assign(block.data.begin(), block.data.begin() + static_cast<std::ptrdiff_t>(loaded));
  }
  return image;
}

}  // namespace kestrune::check
