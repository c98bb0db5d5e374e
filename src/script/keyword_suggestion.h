// The keyword a mistyped key was most likely meant to be, for a person's hint.
#ifndef KESTRUNE_SCRIPT_KEYWORD_SUGGESTION_H_
#define KESTRUNE_SCRIPT_KEYWORD_SUGGESTION_H_

#include <optional>
#include <string_view>

namespace kestrune {

// The keyword, or "newsong", within a small edit distance of `key` (letter case aside; a letter
// added, dropped, changed or two swapped count one each, and a few of them are allowed in a long
// key), the nearest first in table order; nothing when none is that close.
std::optional<std::string_view> NearestKeyword(std::string_view key);

}  // namespace kestrune

#endif  // KESTRUNE_SCRIPT_KEYWORD_SUGGESTION_H_
