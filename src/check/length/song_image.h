// One song of an inspected file as the song length search runs it: what libgme loads of it.
#ifndef KESTRUNE_CHECK_LENGTH_SONG_IMAGE_H_
#define KESTRUNE_CHECK_LENGTH_SONG_IMAGE_H_

#include <optional>

#include "check/inspect/inspection.h"
#include "check/length/song_length.h"

namespace kestrune::check {

// Song `song` of the inspected file as libgme starts it: init, interrupt, stack, hiReg and loReg
// from its records, and the blocks libgme loads (InspectedSong::libgmeBlocks) in their order,
// each cut as libgme cuts it (InspectedBlock::loaded: at #FFFF and at the end of the file).
// Nothing for a song the inspection keeps from libgme (Inspection::Loadable): the search runs
// only what libgme plays.
std::optional<length::SongImage> SongImageOf(const Inspection& inspection, int song);

}  // namespace kestrune::check

#endif  // KESTRUNE_CHECK_LENGTH_SONG_IMAGE_H_
