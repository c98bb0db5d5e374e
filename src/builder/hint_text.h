// How the build's hints name the parts of a description for a person.
#ifndef KESTRUNE_BUILDER_HINT_TEXT_H_
#define KESTRUNE_BUILDER_HINT_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "model/module_description.h"

namespace kestrune {

// "song 3", or "song 3 ("Intro")" when the song has a name. REQUIRES: song < module.songs.size()
std::string SongLabel(const ModuleDescription& module, std::size_t song);

}  // namespace kestrune

#endif  // KESTRUNE_BUILDER_HINT_TEXT_H_
