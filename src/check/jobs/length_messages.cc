#include "check/jobs/length_messages.h"

#include <array>
#include <charconv>

namespace kestrune::check {
namespace {

constexpr std::size_t kFields = 12;
constexpr std::int64_t kMaxEnd = static_cast<std::int64_t>(SongLength::End::kRunaway);

}  // namespace

std::string EncodeSongLength(const SongLength& length) {
  const std::array<std::int64_t, kFields> fields = {static_cast<std::int64_t>(length.end),
                                                    length.introFrames,
                                                    length.loopFrames,
                                                    length.exact ? 1 : 0,
                                                    length.suggestedLengthFrames,
                                                    length.suggestedFadeFrames,
                                                    length.machineIntroFrames,
                                                    length.machineLoopFrames,
                                                    length.suggestionClamped ? 1 : 0,
                                                    length.windowFrames,
                                                    length.heardIntroFrames,
                                                    length.heardLoopFrames};
  std::string text;
  for (const std::int64_t field : fields) {
    if (!text.empty()) text += ' ';
    text += std::to_string(field);
  }
  return text + '\n';
}

std::optional<SongLength> DecodeSongLength(std::string_view bytes) {
  if (bytes.empty() || bytes.back() != '\n') return std::nullopt;
  std::array<std::int64_t, kFields> fields{};
  const char* at = bytes.data();
  const char* const end = bytes.data() + bytes.size() - 1;
  for (std::size_t i = 0; i < kFields; ++i) {
    if (i > 0) {
      if (at == end || *at != ' ') return std::nullopt;
      ++at;
    }
    const std::from_chars_result read = std::from_chars(at, end, fields[i]);
    if (read.ec != std::errc() || fields[i] < 0) return std::nullopt;
    at = read.ptr;
  }
  if (at != end || fields[0] > kMaxEnd || fields[3] > 1 || fields[8] > 1) return std::nullopt;
  SongLength length;
  length.end = static_cast<SongLength::End>(fields[0]);
  length.introFrames = fields[1];
  length.loopFrames = fields[2];
  length.exact = fields[3] == 1;
  length.suggestedLengthFrames = fields[4];
  length.suggestedFadeFrames = fields[5];
  length.machineIntroFrames = fields[6];
  length.machineLoopFrames = fields[7];
  length.suggestionClamped = fields[8] == 1;
  length.windowFrames = fields[9];
  length.heardIntroFrames = fields[10];
  length.heardLoopFrames = fields[11];
  return length;
}

}  // namespace kestrune::check
