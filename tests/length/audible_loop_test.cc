// The periodic tail of a sequence of frame sounds: shortest period, earliest start, two whole
// periods, not silent throughout.
#include "check/length/audible_loop.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kestrune::length {
namespace {

struct TailCase {
  const char* sounds;  // one letter a frame; equal letters, equal sounds
  const char* silent;  // '.' for a silent frame, anything else sounds; empty: none silent
  std::optional<PeriodicTail> tail;
};

const TailCase kTails[] = {
    {"", "", std::nullopt},
    {"a", "", std::nullopt},
    {"aa", "", PeriodicTail{0, 1}},
    {"ab", "", std::nullopt},
    {"abab", "", PeriodicTail{0, 2}},
    {"xabab", "", PeriodicTail{1, 2}},
    {"xababa", "", PeriodicTail{1, 2}},  // the tail may end inside a period
    {"xaba", "", std::nullopt},          // one and a half periods are not enough
    {"abcabcab", "", PeriodicTail{0, 3}},
    {"abcabcabcx", "", std::nullopt},        // the last frame breaks every period
    {"abaabaabaa", "", PeriodicTail{0, 3}},  // the earliest start wins over a shorter period
    {"xabcabcaa", "", PeriodicTail{7, 1}},   // a constant end, when nothing starts earlier
    {"xyzabcabcabc", "", PeriodicTail{3, 3}},
    {"cabcabcabc", "", PeriodicTail{0, 3}},  // the earliest start for that period
    {"abcdeabcdeabcde", "", PeriodicTail{0, 5}},
    // A silent tail is no loop, however long; a period with one sounding frame is one.
    {"abzzzz", "ss....", std::nullopt},
    {"abzyzyzy", "ss.s.s.s", PeriodicTail{2, 2}},
    // The shortest period is silent, a longer one is not: the longer one.
    {"xzzazzazza", "s..s..s..s", PeriodicTail{1, 3}},
};

TEST(PeriodicTail, EarliestStartShortestPeriodTwoPeriodsNotSilent) {
  for (const TailCase& c : kTails) {
    SCOPED_TRACE(std::string("sounds \"") + c.sounds + "\", silent \"" + c.silent + "\"");
    const std::string sounds = c.sounds;
    const std::string silentText = c.silent;
    std::vector<std::uint64_t> hashes;
    std::vector<std::uint8_t> silent;
    for (std::size_t i = 0; i < sounds.size(); ++i) {
      hashes.push_back(static_cast<unsigned char>(sounds[i]));
      silent.push_back(i < silentText.size() && silentText[i] == '.' ? 1 : 0);
    }
    EXPECT_EQ(FindPeriodicTail(hashes, silent), c.tail);
  }
}

// A long sequence with a long intro: what the window of a real song gives.
TEST(PeriodicTail, FindsALongPeriodAfterALongIntro) {
  constexpr std::uint32_t kIntro = 3000;
  constexpr std::uint32_t kPeriod = 9000;
  std::vector<std::uint64_t> hashes;
  for (std::uint32_t t = 0; t < 45000; ++t) {
    hashes.push_back(t < kIntro ? 1000000 + t : (t - kIntro) % kPeriod);
  }
  const std::vector<std::uint8_t> silent(hashes.size(), 0);
  EXPECT_EQ(FindPeriodicTail(hashes, silent), (PeriodicTail{kIntro, kPeriod}));
}

}  // namespace
}  // namespace kestrune::length
