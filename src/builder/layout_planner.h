// Where every byte of the output stands, decided before any is written.
#ifndef KESTRUNE_BUILDER_LAYOUT_PLANNER_H_
#define KESTRUNE_BUILDER_LAYOUT_PLANNER_H_

#include <array>
#include <cstdint>
#include <vector>

#include "builder/block_files.h"
#include "model/module_description.h"
#include "model/status.h"

namespace kestrune {

// What the writer needs besides the description.
struct PlannedLayout {
  std::vector<std::uint16_t> blockFileSizes;  // by BlockFileTable index, as measured
};

// The 16-bit value's bytes, high byte first, as the file stores every 16-bit field.
constexpr std::array<std::uint8_t, 2> ToBigEndian16(std::uint16_t value) {
  return {static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value & 0xFF)};
}

// The distance from a pointer field at `field` to its target at `target`, or build error 0 when
// it is more than 32767 bytes. Every target in this layout lies after its field.
Result<std::uint16_t> MakeRelativePointer(std::int64_t target, std::int64_t field);

// Fills every pointer, block length and used flag of the description, measuring the block files
// through `files`. Problems are found in a fixed order: the record pointers, the text pointers,
// each block file in table order (cannot be opened, then too large), then each block entry song by
// song (offset out of reach, then beyond the 64 KiB address space).
// REQUIRES: CheckModule(module) succeeded. Runs once per description.
Result<PlannedLayout> PlanLayout(ModuleDescription& module, BlockFileSource& files);

}  // namespace kestrune

#endif  // KESTRUNE_BUILDER_LAYOUT_PLANNER_H_
