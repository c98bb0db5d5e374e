#include "check/length/length_check.h"

#include <z80ex/z80ex.h>

#include "check/length/song_image.h"

namespace kestrune::check {
namespace {

SongLength::End EndOf(length::EndKind end) {
  switch (end) {
    case length::EndKind::kLoop:
      return SongLength::End::kLoop;
    case length::EndKind::kSilence:
      return SongLength::End::kSilence;
    case length::EndKind::kRunaway:
      return SongLength::End::kRunaway;
    case length::EndKind::kNone:
      break;
  }
  return SongLength::End::kNone;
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

SongLength ToSongLength(const length::LengthResult& result, const length::LengthOptions& options) {
  SongLength length;
  length.end = EndOf(result.end);
  length.introFrames = result.introFrames;
  length.loopFrames = result.loopFrames;
  length.exact = result.exact;
  length.suggestedLengthFrames = result.suggestedLengthFrames;
  length.suggestedFadeFrames = result.suggestedFadeFrames;
  length.machineIntroFrames = result.machineIntroFrames;
  length.machineLoopFrames = result.machineLoopFrames;
  length.suggestionClamped = result.suggestionClamped;
  length.windowFrames = options.windowFrames;
  return length;
}

std::optional<SongLength> MeasureSongLength(const Inspection& inspection, int song,
                                            const length::LengthOptions& options) {
  const std::optional<length::SongImage> image = SongImageOf(inspection, song);
  if (!image) return std::nullopt;
  return ToSongLength(length::FindSongLength(*image, options), options);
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
