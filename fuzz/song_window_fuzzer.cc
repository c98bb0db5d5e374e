// The song length search over its real window on arbitrary Z80 code: the default 15:00 and
// 3 s of silence, loops and fade of --length, so that the bookkeeping of a long search (the states
// remembered, the audible loop over tens of thousands of frames) runs as it runs for real; its
// answer keeps the search's rules.
//
// The frames are of the fewest T-states the search takes (1,000): 45,000 frames of libgme's
// 70,938 T-states are minutes of emulation under the sanitizers (songs that the fuzzer found took
// 10 s, the fuzz leg's limit an input, in frames of 69,888), of 1,000 some seconds, and most songs
// end far sooner, in a silence, a runaway or a loop. Input: a song as fuzz_song_input.h reads
// it; its byte of choices is not used.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "check/length/song_length.h"
#include "fuzz_song_input.h"
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::optional<FuzzSongInput> input = ReadFuzzSong(data, size);
  if (!input) return 0;
  kestrune::length::LengthOptions options;
  options.frameTstates = 1000;
  FUZZ_CHECK(options.Valid());
  CheckLengthRules(kestrune::length::FindSongLength(input->song, options), options);
  return 0;
}
