#include "builder/check_module.h"

#include <string>

#include "base/failure.h"

namespace kestrune {
namespace {

Status FailForSong(std::string message, std::size_t song) {
  return FailWith(message.append(std::to_string(song)).append("."));
}

}  // namespace

Status CheckModule(const ModuleDescription& module) {
  if (module.SongCount > kMaxSongs) {
    return FailWith("Number of songs must not be greater than 256");
  }
  if (module.firstSong >= module.SongCount) {
    return FailWith("\"FirstSong\" parameter must be in range from 0 to number of song minus 1");
  }
  if (module.blockFiles.size() == 0) return FailWith("No any files was defined");
  for (std::size_t song = 0; song < module.songs.size(); ++song) {
    const std::vector<SongBlock>& blocks = module.songs[song].blocks;
    if (blocks.empty()) return FailForSong("No files was defined for song number ", song);
    if (module.songs[song].songLength == 0) {
      return FailForSong("\"SongLength\" was not defined for song number ", song);
    }
    for (const SongBlock& block : blocks) {
      if (block.address == 0) {
        return FailForSong("\"CodeAddress\" not defined for song number ", song);
      }
    }
  }
  return Status();
}

}  // namespace kestrune
