#include "fix/song_timing.h"

#include <string>

#include "fix/sound_proof.h"

namespace kestrune::fix {
namespace {

// How the song ends, for the report: "loop: intro 3 frames, loop 10 frames, exact".
std::string FrameCount(std::uint32_t frames) {
  return std::to_string(frames) + (frames == 1 ? " frame" : " frames");
}

std::string EndText(const check::SongLength& result) {
  std::string text(check::SongEndName(result.end));
  switch (result.end) {
    case check::SongEnd::kLoop:
      text += ": intro " + FrameCount(result.introFrames) + ", loop " +
              FrameCount(result.loopFrames) + (result.exact ? ", exact" : "");
      break;
    case check::SongEnd::kSilence:
    case check::SongEnd::kRunaway:
      text += " after " + FrameCount(result.introFrames);
      break;
    case check::SongEnd::kNone:
      text += " within the window";
      break;
  }
  return text;
}

}  // namespace

std::vector<FoundLength> FindLengths(const check::Inspection& input, const MendPlan& plan,
                                     const MendOptions& options) {
  std::vector<FoundLength> found;
  for (const int song : plan.timed) {
    ProofReference reference{};
    const std::optional<length::SongImage> image = ReferenceImage(input, song, &reference);
    if (!image) continue;
    const check::SongLength result = length::FindSongLength(*image, options.search);
    found.push_back(
        {song, result.suggestedLengthFrames, result.suggestedFadeFrames, EndText(result)});
  }
  return found;
}

}  // namespace kestrune::fix
