/*
 * Carries a SongLength between processes as decimal numbers, one space between them and a newline
 * at the end. Fields are known only by position, so the encoder's list, kLargest and the decoder's
 * assignments must keep one order. Decoding parses and checks all the numbers before it fills in a
 * result, so a bad line yields nothing rather than a half-filled length.
 */
#include "check/jobs/length_messages.h"

#include <array>
#include <charconv>
#include <limits>

namespace kestrune::check {
namespace {

// A new field needs this count raised and an entry in kLargest: a missing entry compiles as a
// limit of 0, and decoding then refuses any other value there.
constexpr std::size_t kFields = 15;
// The highest enumerator, so a number that passes this limit casts to a named SongEnd; one added
// after it must take its place here.
constexpr std::uint64_t kMaxEnd = static_cast<std::uint64_t>(SongEnd::kRunaway);
constexpr std::uint64_t kMax16 = std::numeric_limits<std::uint16_t>::max();
constexpr std::uint64_t kMax32 = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint64_t kMax64 = std::numeric_limits<std::uint64_t>::max();

// The fields in the order they travel, and the largest value each holds.
constexpr std::array<std::uint64_t, kFields> kLargest = {kMaxEnd, kMax32, kMax32, 1,      kMax16,
                                                         kMax16,  kMax32, kMax32, 1,      kMax32,
                                                         kMax32,  kMax32, kMax32, kMax32, kMax64};

}  // namespace

std::string EncodeSongLength(const SongLength& length) {
  const std::array<std::uint64_t, kFields> fields = {static_cast<std::uint64_t>(length.end),
                                                     length.introFrames,
                                                     length.loopFrames,
                                                     length.exact ? 1U : 0U,
                                                     length.suggestedLengthFrames,
                                                     length.suggestedFadeFrames,
                                                     length.machineIntroFrames,
                                                     length.machineLoopFrames,
                                                     length.suggestionClamped ? 1U : 0U,
                                                     length.windowFrames,
                                                     length.heardIntroFrames,
                                                     length.heardLoopFrames,
                                                     length.cpcFromFrame,
                                                     length.framesRun,
                                                     length.tstatesRun};
  std::string text;
  for (const std::uint64_t field : fields) {
    if (!text.empty()) text += ' ';
    text += std::to_string(field);
  }
  return text + '\n';
}

std::optional<SongLength> DecodeSongLength(std::string_view bytes) {
  // The newline goes last, so it proves the line complete: without it, a final 1234 cut to 12
  // would still parse.
  if (bytes.empty() || bytes.back() != '\n') return std::nullopt;
  std::array<std::uint64_t, kFields> fields{};
  const char* at = bytes.data();
  // Stops before the newline, so that the last number must end exactly here.
  const char* const end = bytes.data() + bytes.size() - 1;
  for (std::size_t i = 0; i < kFields; ++i) {
    if (i > 0) {
      if (at == end || *at != ' ') return std::nullopt;
      ++at;
    }
    // from_chars takes no sign for an unsigned number: "-1" is refused here.
    const std::from_chars_result read = std::from_chars(at, end, fields[i]);
    // A number past 64 bits fails in `ec`; the limit catches the narrower fields. 65536 as
    // suggestedLengthFrames (index 4) is refused here, where the cast below would turn it into 0.
    if (read.ec != std::errc() || fields[i] > kLargest[i]) return std::nullopt;
    at = read.ptr;
  }
  // Refuses a sixteenth number, a trailing space or a second line.
  if (at != end) return std::nullopt;
  const auto u16 = [&](std::size_t i) { return static_cast<std::uint16_t>(fields[i]); };
  const auto u32 = [&](std::size_t i) { return static_cast<std::uint32_t>(fields[i]); };
  SongLength length;
  length.end = static_cast<SongEnd>(fields[0]);
  length.introFrames = u32(1);
  length.loopFrames = u32(2);
  length.exact = fields[3] == 1;
  length.suggestedLengthFrames = u16(4);
  length.suggestedFadeFrames = u16(5);
  length.machineIntroFrames = u32(6);
  length.machineLoopFrames = u32(7);
  length.suggestionClamped = fields[8] == 1;
  length.windowFrames = u32(9);
  length.heardIntroFrames = u32(10);
  length.heardLoopFrames = u32(11);
  length.cpcFromFrame = u32(12);
  length.framesRun = u32(13);
  length.tstatesRun = fields[14];
  return length;
}

}  // namespace kestrune::check
