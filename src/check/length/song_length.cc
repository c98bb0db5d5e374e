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

}  // namespace

void SuggestLength(const LengthOptions& options, SongLength& result) {
  std::uint64_t length = result.introFrames;
  std::uint64_t fade = 0;
  if (result.heardLoopFrames > 0) {
    length = result.heardIntroFrames +
             static_cast<std::uint64_t>(options.loops) * result.heardLoopFrames;
    fade = options.fadeFrames;
  } else {
    switch (result.end) {
      case SongEnd::kLoop:
        length += static_cast<std::uint64_t>(options.loops) * result.loopFrames;
        fade = options.fadeFrames;
        break;
      case SongEnd::kNone:
        length = options.windowFrames;
        fade = options.fadeFrames;
        break;
      case SongEnd::kSilence:
      case SongEnd::kRunaway:
        break;
    }
  }
  bool clamped = false;
  result.suggestedLengthFrames = ClampStored(length, 1, &clamped);
  result.suggestedFadeFrames = ClampStored(fade, 0, &clamped);
  result.suggestionClamped = clamped;
}

namespace {

// Frames compared one by one for equality.
template <typename Frame>
struct EqualFrames {
  bool Next(const Frame& a, const Frame& b) const { return a == b; }
};

// The shortest period that divides `period` with which `frames` repeat over one whole period
// from `intro`, and the earliest start before `intro` from which it holds; frames compared by a
// fresh Match's Next.
template <typename Frame, typename Match>
PeriodicTail LoopWithin(const std::vector<Frame>& frames, std::uint32_t intro,
                        std::uint32_t period) {
  std::uint32_t loop = period;
  for (std::uint32_t d = 1; d < period; ++d) {
    if (period % d != 0) continue;
    Match match;
    std::uint32_t k = 0;
    while (k < period && match.Next(frames[intro + k], frames[intro + (k + d) % period])) ++k;
    if (k == period) {
      loop = d;
      break;
    }
  }
  Match match;
  std::uint32_t start = intro;
  while (start > 0 && match.Next(frames[start - 1], frames[start - 1 + loop])) --start;
  return PeriodicTail{start, loop};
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
    heard_.reserve(expected);
    silent_.reserve(expected);
  }

  SongLength Run() {
    SongLength result;
    exact_.Observe(0);
    std::uint32_t silentRun = 0;
    std::uint32_t frame = 0;
    std::uint32_t cpcFrom = 0;
    while (frame < options_.windowFrames) {
      const FrameEnd end = live_.RunFrame();
      if (cpcFrom == 0 && live_.frameLength() == kCpcFrameTstates &&
          options_.frameTstates != kCpcFrameTstates) {
        cpcFrom = frame + 1;  // the frame after this one's boundary
      }
      ++frame;
      const FrameSound& sound = live_.lastSound();
      sounds_.push_back(sound.hash);
      heard_.push_back(live_.lastHeard());
      silent_.push_back(sound.silent ? 1 : 0);
      silentRun = sound.silent ? silentRun + 1 : 0;
      if (end.runaway) {
        // A silence long enough before the runaway is where the song ended.
        result = silentRun >= options_.silenceFrames
                     ? Ended(SongEnd::kSilence, frame - silentRun, 0, false)
                     : Ended(SongEnd::kRunaway, frame, 0, false);
        break;
      }
      if (const std::optional<std::uint32_t> earlier = exact_.Observe(frame)) {
        // A repeating part that is silent throughout is a silence that lasts for ever.
        if (silentRun >= frame - *earlier) {
          result = Ended(SongEnd::kSilence, frame - silentRun, 0, true);
        } else {
          result = SoundLoopWithin(*earlier, frame - *earlier);
        }
        break;
      }
    }
    if (frame == options_.windowFrames && !finished_) result = WindowEnded(silentRun);
    result.framesRun = frame;
    result.tstatesRun = live_.tstates();
    result.cpcFromFrame = cpcFrom;
    if (result.heardLoopFrames == 0) result.heardIntroFrames = result.introFrames;
    SuggestLength(options_, result);
    return result;
  }

 private:
  SongLength Ended(SongEnd end, std::uint32_t intro, std::uint32_t loop, bool exact) {
    finished_ = true;
    SongLength result;
    result.end = end;
    result.introFrames = intro;
    result.loopFrames = loop;
    result.exact = exact;
    return result;
  }

  // The window ended with no repeat of the machine: a silence that never ended, a periodic
  // tail, or none; the heard stream may repeat where the sound's hash does not.
  SongLength WindowEnded(std::uint32_t silentRun) {
    if (silentRun >= options_.silenceFrames) {
      return Ended(SongEnd::kSilence, options_.windowFrames - silentRun, 0, false);
    }
    std::vector<std::uint64_t> heardHashes(heard_.size());
    std::transform(heard_.begin(), heard_.end(), heardHashes.begin(), HeardHash);
    const std::optional<PeriodicTail> heard = FindPeriodicTail(heardHashes, silent_);
    SongLength result;
    if (const std::optional<PeriodicTail> tail = FindPeriodicTail(sounds_, silent_)) {
      result = Ended(SongEnd::kLoop, tail->start, tail->period, false);
    } else {
      result = Ended(SongEnd::kNone, 0, 0, false);
    }
    const bool heardSooner =
        heard && (result.end == SongEnd::kNone ||
                  (heard->start <= result.introFrames && heard->period <= result.loopFrames));
    if (heardSooner) {
      result.heardIntroFrames = heard->start;
      result.heardLoopFrames = heard->period;
    } else if (result.end == SongEnd::kLoop) {
      result.heardIntroFrames = result.introFrames;
      result.heardLoopFrames = result.loopFrames;
    }
    return result;
  }

  // The machine repeats from frame `intro` with period `period`, and so does the sound. Its own
  // loop is the shortest period that divides `period` and holds over one machine period (and
  // so for ever), started as early as the frames before `intro` allow; the heard loop likewise.
  SongLength SoundLoopWithin(std::uint32_t intro, std::uint32_t period) {
    const PeriodicTail sound =
        LoopWithin<std::uint64_t, EqualFrames<std::uint64_t>>(sounds_, intro, period);
    const PeriodicTail heard = LoopWithin<HeardFrame, HeardMatch>(heard_, intro, period);
    SongLength result = Ended(SongEnd::kLoop, sound.start, sound.period, true);
    result.machineIntroFrames = intro;
    result.machineLoopFrames = period;
    // The heard stream is coarser than the sound's hash, but a frame's heard hash also holds the
    // state it starts in: it may, rarely, repeat later.
    const bool heardSooner = heard.period <= sound.period && heard.start <= sound.start;
    result.heardIntroFrames = heardSooner ? heard.start : sound.start;
    result.heardLoopFrames = heardSooner ? heard.period : sound.period;
    return result;
  }

  const LengthOptions& options_;
  PlayerMachine live_;
  ExactLoopFinder exact_;
  std::vector<std::uint64_t> sounds_;
  std::vector<HeardFrame> heard_;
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

SongLength FindSongLength(const SongImage& song, const LengthOptions& options) {
  SongLength result = Search(song, options).Run();
  result.windowFrames = options.windowFrames;
  return result;
}

}  // namespace kestrune::length
