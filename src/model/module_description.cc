#include "model/module_description.h"

namespace kestrune {

std::int32_t StringPool::Intern(std::string_view text) {
  const std::int32_t index = table_.Intern(text);
  if (static_cast<std::size_t>(index) == used_.size()) used_.push_back(0);
  return index;
}

void StringPool::Clear() {
  table_.Clear();
  used_.clear();
}

void ResetModule(ModuleDescription& module) {
  module.LineCounter = 0;
  module.SongCount = 0;
  module.songDescriptors.clear();
  module.songEntries.clear();
  module.songData.clear();
  module.songPoints.clear();
  module.strings.Clear();
  InternString(module, "");
  module.blockFiles.Clear();
  module.header = ModuleHeader{};
  module.AuthorIndex = 0;
  module.MiscIndex = 0;
  module.RipperText.clear();
}

void AddSong(ModuleDescription& module) {
  ++module.SongCount;
  if (module.songDescriptors.size() > static_cast<std::size_t>(kMaxSongs)) {
    // Songs past the last that is kept take turns in its place, many thousands of them in a
    // long script: its block list is emptied but keeps its storage for the next one.
    SongDescriptor& descriptor = module.songDescriptors.back();
    descriptor.nameIndex = SongDescriptor{}.nameIndex;
    descriptor.blocks.clear();
    module.songEntries.back() = SongEntry{};
    module.songData.back() = SongData{};
    module.songPoints.back() = SongPoints{};
    return;
  }
  module.songDescriptors.emplace_back();
  module.songEntries.emplace_back();
  module.songData.emplace_back();
  module.songPoints.emplace_back();
}

std::int32_t InternString(ModuleDescription& module, std::string_view text) {
  return module.strings.Intern(text);
}

std::int32_t InternBlockFile(ModuleDescription& module, std::string_view name) {
  return module.blockFiles.Intern(name);
}

}  // namespace kestrune
