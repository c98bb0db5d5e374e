#include "model/module_description.h"

namespace kestrune {

void ResetModule(ModuleDescription& module) {
  module.LineCounter = 0;
  module.SongCount = 0;
  module.songs.clear();
  module.strings.Clear();
  InternString(module, "");
  module.blockFiles.Clear();
  module.fileVersion = 0;
  module.playerVersion = 0;
  module.firstSong = 0;
  module.AuthorIndex = 0;
  module.MiscIndex = 0;
  module.RipperText.clear();
}

void AddSong(ModuleDescription& module) {
  ++module.SongCount;
  if (module.songs.size() > static_cast<std::size_t>(kMaxSongs)) {
    // Songs past the last that is kept take turns in its place, many thousands of them in a
    // long script: its block list is emptied but keeps its storage for the next one.
    SongDescriptor& song = module.songs.back();
    std::vector<SongBlock> blocks = std::move(song.blocks);
    blocks.clear();
    song = SongDescriptor{};
    song.blocks = std::move(blocks);
    return;
  }
  module.songs.emplace_back();
}

std::int32_t InternString(ModuleDescription& module, std::string_view text) {
  return module.strings.Intern(text);
}

std::int32_t InternBlockFile(ModuleDescription& module, std::string_view name) {
  return module.blockFiles.Intern(name);
}

}  // namespace kestrune
