/*
 * Keeps a hash of memory that follows the writes page by page, and finds the earlier frames stored
 * under the same hash. MemoryHash adds to its sum only the change of each written page, so the
 * cost follows the writes and not the memory size. FrameTable mixes a hash once more and splits it
 * between a tag in the slot and a home position kept per frame, which Grow uses to place the slots
 * anew.
 */
#include "machine/state_hash.h"

#include <algorithm>
#include <cstring>

#include "machine/set_up.h"

namespace kestrune::length {

namespace {

// A power of two, because probes wrap with a mask; Grow doubles it and so keeps it one.
constexpr std::size_t kInitialSlots = 1024;

std::uint64_t Load64(const std::uint8_t* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

std::uint64_t Finish(std::uint64_t hash) {
  hash ^= hash >> 33;
  hash *= 0xFF51AFD7ED558CCDull;
  hash ^= hash >> 33;
  hash *= 0xC4CEB9FE1A85EC53ull;
  return hash ^ (hash >> 33);
}

}  // namespace

// The index seeds the first lane, so equal bytes in two pages hash differently and swapping two
// pages' contents does not cancel out in the sum.
std::uint64_t HashPage(const std::uint8_t* page, std::size_t index) {
  // Four independent lanes, so that the multiplies of one word need not wait for the last.
  std::uint64_t lanes[4] = {index + 1, 0x243F6A8885A308D3ull, 0x13198A2E03707344ull,
                            0xA4093822299F31D0ull};
  for (std::size_t at = 0; at < kPageSize; at += 32) {
    for (std::size_t lane = 0; lane < 4; ++lane) {
      lanes[lane] = MixInto(lanes[lane], Load64(page + at + 8 * lane));
    }
  }
  return Finish(MixInto(MixInto(MixInto(lanes[0], lanes[1]), lanes[2]), lanes[3]));
}

void MemoryHash::Update(const std::uint8_t* memory, std::span<const std::uint16_t> written) {
  for (const std::uint16_t page : written) {
    if (touched_[page] == 0) {
      touched_[page] = 1;
      // The starting hash must come from the set-up copy, since `memory` already holds the new
      // bytes.
      initial_[page] = HashPage(setUp_.Page(page), page);
      current_[page] = initial_[page];
    }
    const std::uint64_t fresh = HashPage(memory + page * kPageSize, page);
    // Unsigned arithmetic wraps, so a page going from hash 10 to 14 and back adds 4, then takes it
    // off again.
    sum_ += fresh - current_[page];
    current_[page] = fresh;
  }
}

FrameTable::FrameTable() : slots_(kInitialSlots, kEmpty) {}

void FrameTable::Insert(std::uint32_t slot, std::size_t home) {
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = home & mask;
  while (slots_[at] != kEmpty) at = (at + 1) & mask;
  slots_[at] = slot;
}

void FrameTable::FindAndInsert(std::uint64_t hash, std::uint32_t frame,
                               std::vector<std::uint32_t>& out) {
  // Three quarters full at most: the table of a whole window (45,000 frames) fits 256 KiB.
  if (4 * (count_ + 1) > 3 * slots_.size()) Grow();
  const std::uint64_t mixed = Finish(hash);
  // Top bits 0xABC and frame 5 give the slot 0xABC00005. As frame is at most kMaxFrame, no slot
  // can equal kEmpty.
  const auto tag = static_cast<std::uint32_t>(mixed >> 52) << kFrameBits;
  const auto home = static_cast<std::uint32_t>(mixed);
  const std::size_t first = out.size();
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = home & mask;
  for (; slots_[at] != kEmpty; at = (at + 1) & mask) {
    const std::uint32_t slot = slots_[at];
    if ((slot & ~kFrameMask) == tag && homes_[slot & kFrameMask] == home) {
      out.push_back(slot & kFrameMask);
    }
  }
  slots_[at] = tag | frame;
  if (homes_.size() <= frame) homes_.resize(frame + 1);
  homes_[frame] = home;
  ++count_;
  // Grow reinserts in slot order, which can reorder a run that wrapped past the table's end. Only
  // the part appended here is sorted.
  if (out.size() - first > 1) {
    std::sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
  }
}

void FrameTable::Grow() {
  std::vector<std::uint32_t> old(slots_.size() * 2, kEmpty);
  old.swap(slots_);
  for (const std::uint32_t slot : old) {
    if (slot != kEmpty) Insert(slot, homes_[slot & kFrameMask]);
  }
}

}  // namespace kestrune::length
