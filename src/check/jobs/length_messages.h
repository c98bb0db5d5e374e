// What travels back from the child process that searches a song's length: the result as bytes,
// and back again. Kept apart from the emulator, so that the runner of the children and its tests
// need none.
#ifndef KESTRUNE_CHECK_JOBS_LENGTH_MESSAGES_H_
#define KESTRUNE_CHECK_JOBS_LENGTH_MESSAGES_H_

#include <optional>
#include <string>
#include <string_view>

#include "check/inspect/song_length.h"

namespace kestrune::check {

// `length` as one line of numbers, every field of it, and back; nothing when the bytes are not
// such a line or a number does not fit its field (a child that died half-way through writing it,
// say). kestrune-check's and kestrune-fix's children both send their lengths so.
std::string EncodeSongLength(const SongLength& length);
std::optional<SongLength> DecodeSongLength(std::string_view bytes);

}  // namespace kestrune::check

#endif  // KESTRUNE_CHECK_JOBS_LENGTH_MESSAGES_H_
