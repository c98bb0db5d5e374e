// One song of an inspected file as the song length search runs it: what libgme loads of it.
#ifndef KESTRUNE_CHECK_LENGTH_SONG_IMAGE_H_
#define KESTRUNE_CHECK_LENGTH_SONG_IMAGE_H_

#include <algorithm>
#include <cstddef>
#include <optional>

#include "check/inspect/inspection.h"
#include "check/length/song_length.h"
#include "format/ay_reader.h"
#include "format/ay_records.h"

namespace kestrune::check {

// The song `stored` as a player starts it: init, interrupt, stack, hiReg and loReg from its
// records as they are, and its first `blocks` blocks (at most all of them) in their order, each
// cut at #FFFF as every player cuts it (the reader has cut its data at the end of the file).
// Which blocks a player loads is the caller's: libgme stops at a block entry the file cuts short
// (InspectedSong::libgmeBlocks). Init 0 stays 0: the machine starts such a song at the first
// block's address, as the players do. Inline, as kestrune-rip, which has no inspection, uses it.
inline length::SongImage SongImageOfRecords(const AySong& stored, std::size_t blocks) {
  length::SongImage image;
  image.init = stored.points.init;
  image.interrupt = stored.points.interrupt;
  image.stack = stored.points.stack;
  image.hiReg = stored.data.hiReg;
  image.loReg = stored.data.loReg;
  const std::size_t loaded_blocks = std::min(blocks, stored.blocks.size());
  image.blocks.reserve(loaded_blocks);
  for (std::size_t j = 0; j < loaded_blocks; ++j) {
    const AyBlock& block = stored.blocks[j];
    const auto fit = std::min<std::size_t>(
        block.data.size(), static_cast<std::size_t>(kAddressSpaceSize - block.entry.address));
    length::Block& copy = image.blocks.emplace_back();
    copy.address = block.entry.address;
    copy.bytes.assign(block.data.begin(), block.data.begin() + static_cast<std::ptrdiff_t>(fit));
  }
  return image;
}

// Song `song` of the inspected file as libgme starts it: init, interrupt, stack, hiReg and loReg
// from its records, and the blocks libgme loads (InspectedSong::libgmeBlocks) in their order,
// each cut as libgme cuts it (at #FFFF and at the end of the file: SongImageOfRecords).
// Nothing for a song the inspection keeps from libgme (Inspection::Loadable): the search runs
// only what libgme plays.
std::optional<length::SongImage> SongImageOf(const Inspection& inspection, int song);

}  // namespace kestrune::check

#endif  // KESTRUNE_CHECK_LENGTH_SONG_IMAGE_H_
