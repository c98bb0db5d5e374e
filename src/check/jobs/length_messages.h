// What travels back from the child process that searches a song's length: the result as bytes,
// and back again. Kept apart from the emulator, so that the runner of the children and its tests
// need none.
#ifndef KESTRUNE_CHECK_JOBS_LENGTH_MESSAGES_H_
#define KESTRUNE_CHECK_JOBS_LENGTH_MESSAGES_H_

#include <optional>
#include <string>
#include <string_view>

#include "check/inspect/file_report.h"

namespace kestrune::check {

// `length` as one line of numbers, and back; nothing when the bytes are not such a line (a
// child that died half-way through writing it, say).
std::string EncodeSongLength(const SongLength& length);
std::optional<SongLength> DecodeSongLength(std::string_view bytes);

}  // namespace kestrune::check

#endif  // KESTRUNE_CHECK_JOBS_LENGTH_MESSAGES_H_
