#include "script/keywords.h"

#include <array>

namespace kestrune {
namespace {

constexpr std::array<std::string_view, 16> kKeywords = {
    "author",      "misc",          "ripper",      "name",       "firstsong", "stack",
    "hireg",       "loreg",         "codeaddress", "codename",   "interrupt", "init",
    "fileversion", "playerversion", "songlength",  "fadelength",
};

}  // namespace

std::int32_t LookupKeyword(std::string_view key) {
  for (std::size_t i = 0; i < kKeywords.size(); ++i) {
    if (kKeywords[i] == key) return static_cast<std::int32_t>(i);
  }
  return -1;
}

}  // namespace kestrune
