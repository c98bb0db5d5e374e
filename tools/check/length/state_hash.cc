/*
 * Hashes memory page by page and stores frame numbers under their state hashes. MemoryHash keeps
 * each page's hash beside the sum, so one page can be replaced without touching the rest.
 * FrameTable probes linearly and keeps at least half its slots empty, which ends every probe.
 */
#include "state_hash.h"

#include <algorithm>
#include <cstring>

namespace kestrune::length {

namespace {

// Has to be a power of two, because size - 1 serves as the index mask; Grow keeps it one by
// doubling.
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

// The index seeds the first lane, so that two pages swapping contents change the sum.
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

MemoryHash::MemoryHash(const std::uint8_t* memory) {
  for (std::size_t page = 0; page < kPageCount; ++page) {
    pages_[page] = HashPage(memory + page * kPageSize, page);
    sum_ += pages_[page];
  }
}

void MemoryHash::Update(const std::uint8_t* memory, PageFlags& written) {
  for (std::size_t page = 0; page < kPageCount; ++page) {
    if (written[page] == 0) continue;
    written[page] = 0;
    const std::uint64_t fresh = HashPage(memory + page * kPageSize, page);
    // Unsigned wraparound makes this right even when the new hash is smaller than the old.
    sum_ += fresh - pages_[page];
    pages_[page] = fresh;
  }
}

FrameTable::FrameTable() : slots_(kInitialSlots) {}

void FrameTable::Insert(std::uint64_t hash, std::uint32_t frame) {
  // With 1024 slots, the 513th insert doubles the table first.
  if (2 * (count_ + 1) > slots_.size()) Grow();
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = Finish(hash) & mask;
  while (slots_[at].used) at = (at + 1) & mask;
  slots_[at] = Slot{hash, frame, true};
  ++count_;
}

void FrameTable::Find(std::uint64_t hash, std::vector<std::uint32_t>& out) const {
  const std::size_t first = out.size();
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = Finish(hash) & mask; slots_[at].used; at = (at + 1) & mask) {
    if (slots_[at].hash == hash) out.push_back(slots_[at].frame);
  }
  // Growing can reorder equal hashes, so the frames added here are sorted; what `out` held before
  // stays put.
  std::sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
}

void FrameTable::Grow() {
  std::vector<Slot> old(slots_.size() * 2);
  old.swap(slots_);
  // Insert counts every entry again, and the doubled table cannot grow during this loop.
  count_ = 0;
  for (const Slot& slot : old) {
    if (slot.used) Insert(slot.hash, slot.frame);
  }
}

}  // namespace kestrune::length
