// Whether reading a file Kestrune built gives back what its script described.
#ifndef KESTRUNE_TESTS_SUPPORT_ROUND_TRIP_H_
#define KESTRUNE_TESTS_SUPPORT_ROUND_TRIP_H_

#include <string>
#include <vector>

#include "builder/block_files.h"
#include "format/ay_reader.h"
#include "model/module_description.h"

namespace kestrune::testing {

// Every way in which `read` differs from `module` built with the block files `files`: the header
// fields, the texts, each song's fields, its blocks with their addresses and bytes, the ripper
// text, and any finding at all. Empty when the round trip holds.
inline std::vector<std::string> RoundTripDifferences(const ModuleDescription& module,
                                                     const MemoryBlockFiles& files,
                                                     const AyReadResult& read) {
  std::vector<std::string> differences;
  // Records `what` only on a mismatch and lets the checks go on, so one call lists all the
  // differences it meets instead of stopping at the first.
  const auto differ = [&](bool same, const std::string& what) {
    if (!same) differences.push_back(what);
  };
  // A finding counts as a difference even if every value below matches. This loop runs before the
  // test for a missing file, so the reasons the reader gave stand in the list ahead of "no file".
  for (const ReadFinding& finding : read.findings) {
    differences.push_back("finding " + std::string(ReadFindingName(finding.code)) + " at " +
                          std::to_string(finding.position) + ": " +
                          std::string(FindingSubjectText(finding.subject)));
  }
  // Must come before `*read.file` below, which needs a value to be there.
  if (!read.file) {
    differences.push_back("no file");
    return differences;
  }
  const AyFile& file = *read.file;
  const ModuleHeader& header = file.header;
  differ(header.fileVersion == module.fileVersion, "file version");
  differ(header.playerVersion == module.playerVersion, "player version");
  differ(header.firstSong == module.firstSong, "first song");
  // The header holds the index of the last song, not a count: three songs read back as 2, and 2 +
  // 1 matches.
  differ(header.lastSong + 1 == module.SongCount, "last song");
  differ(header.specialPlayerPtr == 0, "special player pointer");
  // The description keeps texts by index into `strings`, so contents are compared here, not where
  // the texts lie in the file.
  differ(file.author.bytes == module.strings.at(module.AuthorIndex), "author");
  differ(file.misc.bytes == module.strings.at(module.MiscIndex), "misc");
  differ(file.ripper == module.RipperText, "ripper text");
  differ(file.songs.size() == module.songs.size(), "song count");
  // Stops at the shorter list, so that neither index runs past its end; the surplus songs show
  // only as "song count".
  for (std::size_t i = 0; i < std::min(file.songs.size(), module.songs.size()); ++i) {
    const AySong& song = file.songs[i];
    const SongDescriptor& described = module.songs[i];
    const std::string at = "song " + std::to_string(i) + ": ";
    differ(song.name.bytes == module.strings.at(described.nameIndex), at + "name");
    const SongData& data = song.data;
    // Held against fixed numbers, as the channels are not taken from `module`.
    differ(data.channelA == 0 && data.channelB == 1 && data.channelC == 2 && data.channelNoise == 3,
           at + "channels");
    differ(data.songLength == described.songLength, at + "song length");
    differ(data.fadeLength == described.fadeLength, at + "fade length");
    differ(data.hiReg == described.hiReg, at + "hireg");
    differ(data.loReg == described.loReg, at + "loreg");
    differ(song.points.stack == described.stack, at + "stack");
    differ(song.points.init == described.init, at + "init");
    differ(song.points.interrupt == described.interrupt, at + "interrupt");
    differ(song.blockListTerminated, at + "block list end");
    differ(song.blocks.size() == described.blocks.size(), at + "block count");
    for (std::size_t j = 0; j < std::min(song.blocks.size(), described.blocks.size()); ++j) {
      // Both numbers count from 0: the third block of the second song gives "song 1: block 2
      // address".
      const std::string block = at + "block " + std::to_string(j) + " ";
      differ(song.blocks[j].entry.address == described.blocks[j].address, block + "address");
      // A null `content` is reported as both "bytes" and "length", and the `&&` keeps it from
      // being dereferenced.
      const std::string* content = files.Find(module.blockFiles.at(described.blocks[j].fileIndex));
      differ(content != nullptr && song.blocks[j].data == *content, block + "bytes");
      // The length stated in the entry is checked apart from the data read, so a wrong one shows
      // even when the bytes agree.
      differ(content != nullptr && song.blocks[j].entry.length == content->size(),
             block + "length");
    }
  }
  return differences;
}

}  // namespace kestrune::testing

#endif  // KESTRUNE_TESTS_SUPPORT_ROUND_TRIP_H_
