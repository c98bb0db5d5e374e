/*
 * Reads KESTRUNE_HINTS anew on each call; unset, empty and other values such as "yes" all give
 * nullopt.
 */
#include "cli/hints.h"

#include <cstdlib>
#include <string_view>

namespace kestrune {

std::optional<bool> HintsSetting() {
  const char* setting = std::getenv("KESTRUNE_HINTS");
  if (setting == nullptr) return std::nullopt;
  const std::string_view value = setting;
  if (value == "1") return true;
  if (value == "0") return false;
  return std::nullopt;
}

}  // namespace kestrune
