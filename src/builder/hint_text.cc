/*
 * Labels a song by its zero-based number, adding the name, if any, through Printable so that
 * control bytes appear escaped.
 */
#include "builder/hint_text.h"

#include <cstdio>

#include "base/printable.h"

namespace kestrune {

std::string SongLabel(const ModuleDescription& module, std::size_t song) {
  std::string label = "song " + std::to_string(song);
  const std::string_view name = module.strings.at(module.songs[song].nameIndex);
  if (!name.empty()) label += " (" + Printable(name) + ")";
  return label;
}

}  // namespace kestrune
