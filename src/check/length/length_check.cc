#include "check/length/length_check.h"

#include <z80ex/z80ex.h>

#include "check/length/song_image.h"

#if KESTRUNE_CHECK_LENGTH_CONFIRMS
#include "check/length/heard_confirmation.h"
#endif

namespace kestrune::check {
namespace {

// The heard intro that libgme's rendering of the song bears out, from the search's heard intro
// on; without libgme, none: a heard loop that the search's own does not bear out is not taken.
std::optional<std::uint32_t> ConfirmedHeardIntro(const Inspection& inspection, int song,
                                                 const SongLength& result) {
#if KESTRUNE_CHECK_LENGTH_CONFIRMS
  // The search's own loop is the reference when the machine repeats; an audible loop or none
  // has no reference.
  LoopFrames reference;
  if (result.end == SongEnd::kLoop && result.exact) {
    reference = LoopFrames{result.introFrames, result.loopFrames};
  }
  return LibgmeHeardIntro(inspection.bytes, song,
                          LoopFrames{result.heardIntroFrames, result.heardLoopFrames}, reference,
                          result.cpcFromFrame);
#else
  (void)inspection;
  (void)song;
  (void)result;
  return std::nullopt;
#endif
}

}  // namespace

length::LengthOptions LengthOptionsOf(const CheckOptions& options) {
  length::LengthOptions search;
  search.frameTstates = options.frameTstates;
  search.windowFrames = options.windowFrames;
  search.silenceFrames = options.silenceFrames;
  search.loops = options.loops;
  search.fadeFrames = options.fadeFrames;
  return search;
}

std::optional<SongLength> MeasureSongLength(const Inspection& inspection, int song,
                                            const length::LengthOptions& options) {
  const std::optional<length::SongImage> image = SongImageOf(inspection, song);
  if (!image) return std::nullopt;
  SongLength result = length::FindSongLength(*image, options);
  if (result.HeardDiffers()) {
    if (const std::optional<std::uint32_t> intro = ConfirmedHeardIntro(inspection, song, result)) {
      result.heardIntroFrames = *intro;
    } else {
      // What libgme plays does not bear the heard loop out: the search's own loop stands.
      result.heardIntroFrames = result.introFrames;
      result.heardLoopFrames = result.end == SongEnd::kLoop ? result.loopFrames : 0;
    }
    length::SuggestLength(options, result);
  }
  return result;
}

std::string Libz80exVersion() {
  const Z80EX_VERSION* version = z80ex_get_version();
  std::string text = "libz80ex";
  if (version != nullptr && version->as_string != nullptr) {
    text += ' ';
    text += version->as_string;
  }
  return text;
}

}  // namespace kestrune::check
