// Seeded random descriptions that Kestrune builds: a script and its block files, with many songs,
// shared and repeated texts, shared and empty blocks, ripper texts and values at their limits.
#ifndef KESTRUNE_TESTS_SUPPORT_RANDOM_DESCRIPTION_H_
#define KESTRUNE_TESTS_SUPPORT_RANDOM_DESCRIPTION_H_

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "support/split_mix64.h"

namespace kestrune::testing {

struct RandomDescription {
  std::string script;
  std::vector<std::pair<std::string, std::string>> blockFiles;  // name, content
};

struct RandomDescriptionOptions {
  // The global lines each before a random song's "newsong" line or after the last song, as the
  // language allows; otherwise first.
  bool globalsAnywhere = false;
  // Zero bytes inside the texts and the ripper text (never at their ends, where a script trims
  // them), as the language keeps them; one byte in six inside is one.
  bool zeroBytesInTexts = false;
};

namespace random_description_detail {

// A text a script can carry: no CR (a line end), no byte 26 (the end of input), and no blank
// at either end (a script trims them). Bytes above 127 and LF may stand anywhere; a NUL, which
// ends the text in the file, only with `zero_bytes`, and only inside.
inline std::string Text(SplitMix64& random, std::size_t max_length, bool zero_bytes) {
  const std::size_t length = 1 + random.Below(max_length);
  std::string text;
  for (std::size_t i = 0; i < length; ++i) {
    const bool end = i == 0 || i + 1 == length;
    if (zero_bytes && !end && random.Below(6) == 0) {
      text.push_back('\0');
      continue;
    }
    char c;
    do {
      c = static_cast<char>(random.Below(256));
    } while (c == '\r' || c == 26 || c == 0 || (end && static_cast<unsigned char>(c) <= 0x20));
    text.push_back(c);
  }
  return text;
}

// `value` written in one of the number forms of the language.
inline std::string Number(SplitMix64& random, unsigned value) {
  char text[32];
  switch (random.Below(4)) {
    case 0:
      std::snprintf(text, sizeof text, "%u", value);
      break;
    case 1:
      std::snprintf(text, sizeof text, "#%X", value);
      break;
    case 2:
      std::snprintf(text, sizeof text, "$%x", value);
      break;
    default:
      std::snprintf(text, sizeof text, "0x%04X", value);
      break;
  }
  return text;
}

inline unsigned Edgy(SplitMix64& random, unsigned max) {
  switch (random.Below(4)) {
    case 0:
      return 0;
    case 1:
      return max;
    default:
      return static_cast<unsigned>(random.Below(max + 1ULL));
  }
}

}  // namespace random_description_detail

// A description whose every pointer stays within reach, so that it builds, as `options` say.
inline RandomDescription MakeRandomDescription(SplitMix64& random,
                                               const RandomDescriptionOptions& options = {}) {
  namespace detail = random_description_detail;
  RandomDescription result;
  std::vector<std::string> lines;
  std::vector<std::string> global_lines;
  std::vector<std::string>& first_lines = options.globalsAnywhere ? global_lines : lines;
  std::vector<std::string> texts;  // reused for sharing between author, misc and names
  const auto text = [&]() -> std::string {
    if (!texts.empty() && random.Below(3) == 0) return texts[random.Below(texts.size())];
    texts.push_back(detail::Text(random, 24, options.zeroBytesInTexts));
    return texts.back();
  };

  const std::size_t files = 1 + random.Below(5);
  for (std::size_t f = 0; f < files; ++f) {
    const std::size_t size = random.Below(6) == 0 ? 0 : random.Below(1500);
    std::string content;
    for (std::size_t i = 0; i < size; ++i) content.push_back(static_cast<char>(random.Below(256)));
    result.blockFiles.emplace_back("block" + std::to_string(f) + ".bin", std::move(content));
  }

  if (random.Coin()) first_lines.push_back("author = " + text());
  if (random.Coin()) first_lines.push_back("misc = " + text());
  if (random.Below(3) == 0) {
    first_lines.push_back("ripper = " + detail::Text(random, 40, options.zeroBytesInTexts));
  }
  if (random.Coin())
    first_lines.push_back("fileversion = " + detail::Number(random, detail::Edgy(random, 255)));
  if (random.Coin())
    first_lines.push_back("playerversion = " + detail::Number(random, detail::Edgy(random, 255)));

  const std::size_t songs = random.Below(20) == 0 ? 256 : 1 + random.Below(12);
  for (std::size_t s = 0; s < songs; ++s) {
    lines.push_back("newsong");
    if (random.Coin()) lines.push_back("name = " + text());
    lines.push_back("songlength = " + detail::Number(random, 1 + detail::Edgy(random, 65534)));
    if (random.Coin())
      lines.push_back("fadelength = " + detail::Number(random, detail::Edgy(random, 65535)));
    if (random.Coin())
      lines.push_back("hireg = " + detail::Number(random, detail::Edgy(random, 255)));
    if (random.Coin())
      lines.push_back("loreg = " + detail::Number(random, detail::Edgy(random, 255)));
    if (random.Coin())
      lines.push_back("stack = " + detail::Number(random, detail::Edgy(random, 65535)));
    if (random.Coin())
      lines.push_back("init = " + detail::Number(random, detail::Edgy(random, 65535)));
    if (random.Coin())
      lines.push_back("interrupt = " + detail::Number(random, detail::Edgy(random, 65535)));
    const std::size_t blocks = songs > 12 ? 1 : 1 + random.Below(4);
    for (std::size_t b = 0; b < blocks; ++b) {
      const auto& [name, content] = result.blockFiles[random.Below(result.blockFiles.size())];
      // The block must end at or below the top of the address space, and no address is 0.
      const unsigned top = std::min(65535u, 65536 - static_cast<unsigned>(content.size()));
      const unsigned address = 1 + detail::Edgy(random, top - 1);
      lines.push_back("codename = " + name);
      lines.push_back("codeaddress = " + detail::Number(random, address));
    }
  }
  if (random.Coin())
    lines.push_back("firstsong = " +
                    detail::Number(random, static_cast<unsigned>(random.Below(songs))));
  if (options.globalsAnywhere) {
    std::vector<std::size_t> song_starts;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i] == "newsong") song_starts.push_back(i);
    }
    song_starts.push_back(lines.size());
    // From the last line back, so that each insertion leaves the earlier places as they are.
    std::vector<std::pair<std::size_t, std::string>> placed;
    for (std::string& line : global_lines) {
      placed.emplace_back(song_starts[random.Below(song_starts.size())], std::move(line));
    }
    std::stable_sort(placed.begin(), placed.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (auto& [at, line] : placed) {
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
    }
  }
  for (const std::string& line : lines) result.script.append(line).append("\r\n");
  return result;
}

}  // namespace kestrune::testing

#endif  // KESTRUNE_TESTS_SUPPORT_RANDOM_DESCRIPTION_H_
