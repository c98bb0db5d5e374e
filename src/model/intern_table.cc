/*
 * Numbers distinct texts through a hash table with linear probing. A lookup walks from the hash's
 * home slot to a match or the first empty slot; there a new text is entered, its bytes, end and
 * hash appended in step. Growing rebuilds the slots from the stored hashes without reading a text.
 */
#include "model/intern_table.h"

#include <cstring>

namespace kestrune {
namespace {

constexpr std::size_t kInitialSlots = 64;

// A fast multiplicative hash over 8-byte words; texts here are short names and file names.
std::uint32_t HashText(std::string_view text) {
  constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ULL;
  // The length goes in first because the zero-filled tail alone would not tell "a" from "a" with a
  // zero byte after it.
  std::uint64_t hash = text.size() * kMultiplier;
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    hash = (hash ^ word) * kMultiplier;
    hash ^= hash >> 29;
  }
  std::uint64_t tail = 0;
  std::memcpy(&tail, text.data() + i, text.size() - i);
  hash = (hash ^ tail) * kMultiplier;
  hash ^= hash >> 32;
  return static_cast<std::uint32_t>(hash);
}

}  // namespace

InternTable::InternTable() { Clear(); }

void InternTable::Clear() {
  bytes_.clear();
  starts_.assign(1, 0);
  hashes_.clear();
  slots_.assign(kInitialSlots, kEmptySlot);
}

std::int32_t InternTable::Intern(std::string_view text) {
  const std::uint32_t hash = HashText(text);
  const std::uint32_t mask = Mask();
  const std::uint32_t high_bits = hash & ~mask;
  std::uint32_t slot = hash & mask;
  for (;;) {
    const std::uint32_t held = slots_[slot];
    if (held == kEmptySlot) break;
    if ((held & ~mask) == high_bits) {
      const auto entry = static_cast<std::int32_t>((held & mask) - 1);
      if (Text(entry) == text) return entry;
    }
    slot = (slot + 1) & mask;
  }
  const auto index = static_cast<std::int32_t>(hashes_.size());
  bytes_.append(text);
  starts_.push_back(bytes_.size());
  hashes_.push_back(hash);
  // With 64 slots, hash 0x12345678 has home slot 56, and entry 4 is stored as 0x12345645.
  slots_[slot] = high_bits | static_cast<std::uint32_t>(index + 1);
  // Keep the load at most one half, so probe runs stay short.
  if (hashes_.size() * 2 > slots_.size()) Grow();
  return index;
}

void InternTable::Grow() {
  slots_.assign(slots_.size() * 2, kEmptySlot);
  // Taken after the doubling: one more hash bit now picks the slot, so each entry is placed and
  // packed anew.
  const std::uint32_t mask = Mask();
  for (std::size_t entry = 0; entry < hashes_.size(); ++entry) {
    const std::uint32_t hash = hashes_[entry];
    std::uint32_t slot = hash & mask;
    while (slots_[slot] != kEmptySlot) slot = (slot + 1) & mask;
    slots_[slot] = (hash & ~mask) | static_cast<std::uint32_t>(entry + 1);
  }
}

}  // namespace kestrune
