#include "check/length/song_length.h"

#include <algorithm>

#include "check/length/audible_loop.h"
#include "check/length/exact_loop.h"
#include "machine/player_machine.h"

namespace kestrune::length {

namespace {

std::uint16_t ClampStored(std::uint64_t frames, std::uint64_t least, bool* clamped) {
  if (frames > kMaxStoredFrames) {
    *clamped = true;
    return kMaxStoredFrames;
  }
  return static_cast<std::uint16_t>(std::max(frames, least));
}

void Suggest(const LengthOptions& options, LengthResult& result) {
  std::uint64_t length = result.introFrames;
  std::uint64_t fade = 0;
  switch (result.end) {
    case EndKind::kLoop:
      length += static_cast<std::uint64_t>(options.loops) * result.loopFrames;
      fade = options.fadeFrames;
      break;
    case EndKind::kNone:
      length = options.windowFrames;
      fade = options.fadeFrames;
      break;
    case EndKind::kSilence:
    case EndKind::kRunaway:
      break;
  }
  bool clamped = false;
  result.suggestedLengthFrames = ClampStored(length, 1, &clamped);
  result.suggestedFadeFrames = ClampStored(fade, 0, &clamped);
  result.suggestionClamped = clamped;
}

// The search over one song, frame by frame.
class Search {
 public:
  Search(const SongImage& song, const LengthOptions& options)
      : options_(options),
        live_(song, options.frameTstates),
        exact_(song, options.frameTstates, live_) {
    const std::size_t expected = std::min<std::size_t>(options.windowFrames, 1 << 12);
    sounds_.reserve(expected);
    silent_.reserve(expected);
  }

  LengthResult Run() {
    LengthResult result;
    exact_.Observe(0);
    std::uint32_t silentRun = 0;
    std::uint32_t frame = 0;
    while (frame < options_.windowFrames) {
      const FrameEnd end = live_.RunFrame();
      ++frame;
      const FrameSound& sound = live_.lastSound();
      sounds_.push_back(sound.hash);
      silent_.push_back(sound.silent ? 1 : 0);
      silentRun = sound.silent ? silentRun + 1 : 0;
      if (silentRun >= options_.silenceFrames) {
        result = Ended(EndKind::kSilence, frame - silentRun, 0, false);
        break;
      }
      if (end.runaway) {
        result = Ended(EndKind::kRunaway, frame, 0, false);
        break;
      }
      if (const std::optional<std::uint32_t> earlier = exact_.Observe(frame)) {
        // A repeating part that is silent throughout is a silence that lasts for ever.
        if (silentRun >= frame - *earlier) {
          result = Ended(EndKind::kSilence, frame - silentRun, 0, true);
        } else {
          result = SoundLoopWithin(*earlier, frame - *earlier);
        }
        break;
      }
    }
    if (frame == options_.windowFrames && !finished_) {
      if (const std::optional<PeriodicTail> tail = FindPeriodicTail(sounds_, silent_)) {
        result = Ended(EndKind::kLoop, tail->start, tail->period, false);
      } else {
        result = Ended(EndKind::kNone, 0, 0, false);
      }
    }
    result.framesRun = frame;
    result.tstatesRun = live_.tstates();
    Suggest(options_, result);
    return result;
  }

 private:
  LengthResult Ended(EndKind end, std::uint32_t intro, std::uint32_t loop, bool exact) {
    finished_ = true;
    LengthResult result;
    result.end = end;
    result.introFrames = intro;
    result.loopFrames = loop;
    result.exact = exact;
    return result;
  }

  // The machine repeats from frame `intro` with period `period`, and so does the sound. Its own
  // loop is the shortest period that divides `period` and holds over one machine period (and
  // so for ever), started as early as the frames before `intro` allow.
  LengthResult SoundLoopWithin(std::uint32_t intro, std::uint32_t period) {
    const auto sound = [&](std::uint32_t frame) { return sounds_[frame]; };
    std::uint32_t loop = period;
    for (std::uint32_t d = 1; d < period; ++d) {
      if (period % d != 0) continue;
      std::uint32_t k = 0;
      while (k < period && sound(intro + k) == sound(intro + (k + d) % period)) ++k;
      if (k == period) {
        loop = d;
        break;
      }
    }
    std::uint32_t start = intro;
    while (start > 0 && sound(start - 1) == sound(start - 1 + loop)) --start;
    LengthResult result = Ended(EndKind::kLoop, start, loop, true);
    result.machineIntroFrames = intro;
    result.machineLoopFrames = period;
    return result;
  }

  const LengthOptions& options_;
  PlayerMachine live_;
  ExactLoopFinder exact_;
  std::vector<std::uint64_t> sounds_;
  std::vector<std::uint8_t> silent_;
  bool finished_ = false;
};

}  // namespace

// Every frame of the longest window has its place in the exact loop search's table.
constexpr std::uint32_t kMaxWindowFrames = 1000000;
static_assert(kMaxWindowFrames <= FrameTable::kMaxFrame);

bool LengthOptions::Valid() const {
  return frameTstates >= 1000 && frameTstates <= 1000000 && windowFrames >= 1 &&
         windowFrames <= kMaxWindowFrames && silenceFrames >= 1 && loops >= 1 && loops <= 1000 &&
         fadeFrames <= kMaxStoredFrames;
}

std::string_view EndKindName(EndKind kind) {
  switch (kind) {
    case EndKind::kLoop:
      return "loop";
    case EndKind::kSilence:
      return "silence";
    case EndKind::kNone:
      return "none";
    case EndKind::kRunaway:
      return "runaway";
  }
  return "none";
}

LengthResult FindSongLength(const SongImage& song, const LengthOptions& options) {
  return Search(song, options).Run();
}

}  // namespace kestrune::length
