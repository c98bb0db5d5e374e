// The song length search of kestrune-check (--length): the options of the command line as the
// search takes them, and one song's search. The work is the length library's
// (src/check/length/); this runs in a child process (LengthRunner).
#ifndef KESTRUNE_CHECK_LENGTH_LENGTH_CHECK_H_
#define KESTRUNE_CHECK_LENGTH_LENGTH_CHECK_H_

#include <optional>
#include <string>

#include "check/inspect/file_report.h"
#include "check/inspect/inspection.h"
#include "check/length/song_length.h"
#include "check/run/check_options.h"

namespace kestrune::check {

// The search's options from the command line's. The parser of the command line keeps every value
// within the bounds the search accepts, so the result is Valid().
length::LengthOptions LengthOptionsOf(const CheckOptions& options);

// Searches song `song` of the inspected file; nothing for a song the inspection keeps from
// libgme (SongImageOf). REQUIRES: options.Valid().
std::optional<SongLength> MeasureSongLength(const Inspection& inspection, int song,
                                            const length::LengthOptions& options);

// "libz80ex 1.1.21": the version of the libz80ex the program runs with.
std::string Libz80exVersion();

}  // namespace kestrune::check

#endif  // KESTRUNE_CHECK_LENGTH_LENGTH_CHECK_H_
