#include "script/keyword_suggestion.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "script/keywords.h"

namespace kestrune {
namespace {

// The optimal string alignment distance: insertions, deletions, substitutions and swaps of two
// neighbours.
std::size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

}  // namespace

std::optional<std::string_view> NearestKeyword(std::string_view key) {
  // Far longer keys are no typing mistakes; they also bound the work.
  if (key.empty() || key.size() > 24) return std::nullopt;
  std::string lower(key);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  std::optional<std::string_view> best;
  std::size_t best_distance = 0;
  const auto consider = [&](std::string_view word) {
    const std::size_t distance = EditDistance(lower, word);
    // One mistake in a short word, up to a quarter of the letters in a long one.
    const std::size_t allowed = std::max<std::size_t>(1, word.size() / 4);
    if (distance <= allowed && (!best || distance < best_distance)) {
      best = word;
      best_distance = distance;
    }
  };
  for (const std::string_view word : kKeywordNames) consider(word);
  consider("newsong");
  return best;
}

}  // namespace kestrune
