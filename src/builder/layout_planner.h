// Where every byte of the output stands, decided before any is written.
#ifndef KESTRUNE_BUILDER_LAYOUT_PLANNER_H_
#define KESTRUNE_BUILDER_LAYOUT_PLANNER_H_

#include <cstdint>
#include <vector>

#include "base/status.h"
#include "builder/block_files.h"
#include "format/ay_records.h"
#include "model/module_description.h"

namespace kestrune {

// The file's records with every pointer and length filled in, and what else the writer needs.
struct PlannedLayout {
  ModuleHeader header;
  std::vector<SongEntry> songEntries;         // by song
  std::vector<SongData> songData;             // by song
  std::vector<SongPoints> songPoints;         // by song
  std::vector<BlockEntry> blockEntries;       // every song's list in song order, without end words
  std::vector<std::int32_t> writtenStrings;   // StringPool indices of the texts, in pool order
  std::vector<std::uint16_t> blockFileSizes;  // by BlockFileTable index, as measured
};

// The distance from a pointer field at `field` to its target at `target`, or build error 0 when
// it is more than 32767 bytes. Every target in this layout lies after its field.
Result<std::uint16_t> MakeRelativePointer(std::int64_t target, std::int64_t field);

// Lays out the file of `module`, measuring the block files through `files`. The texts written
// are the author, the misc text and every song's name, each once. Problems are found in a fixed
// order: the record pointers, the text pointers, each block file in table order (cannot be
// opened, then too large), then each block entry song by song (offset out of reach, then beyond
// the 64 KiB address space).
// REQUIRES: CheckModule(module) succeeded.
Result<PlannedLayout> PlanLayout(const ModuleDescription& module, BlockFileSource& files);

}  // namespace kestrune

#endif  // KESTRUNE_BUILDER_LAYOUT_PLANNER_H_
