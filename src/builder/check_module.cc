/*
 * Tests a description before it is laid out and returns the first problem as a message with a
 * hint. The checks on the whole module come first; then each song is finished, blocks, length and
 * addresses, before the next is looked at.
 */
#include "builder/check_module.h"

#include <string>

#include "base/failure.h"
#include "base/printable.h"
#include "builder/hint_text.h"

namespace kestrune {
namespace {

// Expects `message` to end in a space: for song 2 it becomes "... for song number 2."
Status FailForSong(std::string message, std::size_t song, std::string hint) {
  Status failure = FailWith(message.append(std::to_string(song)).append("."));
  failure.AddHint(std::move(hint));
  return failure;
}

}  // namespace

Status CheckModule(const ModuleDescription& module) {
  // The header keeps the last song's number in one byte, and 256 songs give 255, the highest it
  // holds.
  if (module.SongCount > kMaxSongs) {
    Status failure = FailWith("Number of songs must not be greater than 256");
    failure.AddHint("the script has " + std::to_string(module.SongCount) +
                    " newsong lines; a file holds at most 256 songs");
    return failure;
  }
  // With no songs even a first song of 0 fails here; that case has its own hint, as there is no
  // range of numbers to quote.
  if (module.firstSong >= module.SongCount) {
    Status failure =
        FailWith("\"FirstSong\" parameter must be in range from 0 to number of song minus 1");
    failure.AddHint(module.SongCount == 0
                        ? std::string("the script has no newsong line, so no song at all")
                        : "firstsong is " + std::to_string(module.firstSong) +
                              ", but the songs are numbered 0 to " +
                              std::to_string(module.SongCount - 1));
    return failure;
  }
  // Comes before the loop, so a script without a single block file gets this message and not the
  // one for song 0.
  if (module.blockFiles.size() == 0) {
    Status failure = FailWith("No any files was defined");
    failure.AddHint(
        "no song has a codename line; each song needs a block: add "
        "\"codename = FILE\" and \"codeaddress = ADDRESS\" after its newsong");
    return failure;
  }
  for (std::size_t song = 0; song < module.songs.size(); ++song) {
    const std::vector<SongBlock>& blocks = module.songs[song].blocks;
    if (blocks.empty()) {
      return FailForSong("No files was defined for song number ", song,
                         SongLabel(module, song) +
                             " has no codename line: add \"codename = FILE\" and "
                             "\"codeaddress = ADDRESS\" among its lines");
    }
    // Zero counts as not set, so a length given as 0 is reported as missing too.
    if (module.songs[song].songLength == 0) {
      return FailForSong("\"SongLength\" was not defined for song number ", song,
                         SongLabel(module, song) +
                             " has no songlength line: add one among its lines, e.g. "
                             "\"songlength = 3:00\"");
    }
    for (std::size_t block = 0; block < blocks.size(); ++block) {
      // Zero cannot serve as a load address: in the file a zero address word ends the song's block
      // list, so such an entry would cut the list short.
      if (blocks[block].address == 0) {
        return FailForSong("\"CodeAddress\" not defined for song number ", song,
                           SongLabel(module, song) + ", block " + std::to_string(block) + " (" +
                               Printable(module.blockFiles.at(blocks[block].fileIndex)) +
                               ") has no load address: add \"codeaddress = ADDRESS\" right "
                               "after its codename line");
      }
    }
  }
  return Status();
}

}  // namespace kestrune
