// Hashes of the machine's state at frame boundaries, kept up to date page by page, and the table
// that finds earlier frames with the same hash.
#ifndef KESTRUNE_MACHINE_STATE_HASH_H_
#define KESTRUNE_MACHINE_STATE_HASH_H_

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace kestrune::length {

// Small pages, so that a frame's few writes (the stack, a player's variables) dirty few bytes.
inline constexpr std::size_t kPageSize = 64;
inline constexpr std::size_t kPageCount = 65536 / kPageSize;
inline constexpr std::size_t kMemorySize = kPageSize * kPageCount;

// One byte per memory page, non-zero when the page was written.
using PageFlags = std::array<std::uint8_t, kPageCount>;

// Folds `value` into `hash`: a multiply and a shift, so that each bit of either input reaches
// every bit of the result.
inline std::uint64_t MixInto(std::uint64_t hash, std::uint64_t value) {
  hash = (hash ^ value) * 0x9E3779B97F4A7C15ull;
  return hash ^ (hash >> 29);
}

class SetUpPages;

// The hash of page `index`, whose kPageSize bytes start at `page`.
std::uint64_t HashPage(const std::uint8_t* page, std::size_t index);

// The hash of the whole memory as the sum over its pages of how each page's hash differs from the
// hash it had when the machine was set up: equal memories, equal sums. A frame rehashes only the
// pages it wrote, and a page is hashed as set up only when first written, so that a song that
// ends early pays for no more than the pages it touched.
class MemoryHash {
 public:
  // `setUp` holds the memory as set up; it must outlive this object.
  explicit MemoryHash(SetUpPages& setUp) : setUp_(setUp) {}
  // Rehashes the pages listed in `written` from `memory`.
  void Update(const std::uint8_t* memory, std::span<const std::uint16_t> written);
  std::uint64_t value() const { return sum_; }

 private:
  SetUpPages& setUp_;
  std::array<std::uint64_t, kPageCount> initial_{};  // valid where touched_
  std::array<std::uint64_t, kPageCount> current_{};
  std::array<std::uint8_t, kPageCount> touched_{};
  std::uint64_t sum_ = 0;
};

// A multimap from state hashes to the frames that had them, by open addressing.
class FrameTable {
 public:
  // The frames it can hold: 0 to kMaxFrame.
  static constexpr std::uint32_t kMaxFrame = (1u << 20) - 2;

  FrameTable();
  // Appends to `out` every frame stored with `hash` so far, earliest first, then stores `frame`
  // with it: one walk along the probe sequence for both. REQUIRES: frame <= kMaxFrame.
  void FindAndInsert(std::uint64_t hash, std::uint32_t frame, std::vector<std::uint32_t>& out);
  std::size_t memoryBytes() const {
    return slots_.size() * sizeof(std::uint32_t) + homes_.capacity() * sizeof(std::uint32_t);
  }

 private:
  // A slot of 4 bytes keeps 12 bits of the (mixed) hash above the frame's 20, so that a whole
  // window's table (45,000 frames) stays within 256 KiB and the cache that a frame's probe
  // reaches; the 32 bits that pick the slot are kept per frame in homes_, read only when the
  // 12 bits agree, and when the table grows.
  static constexpr std::uint32_t kFrameBits = 20;
  static constexpr std::uint32_t kFrameMask = (1u << kFrameBits) - 1;
  static constexpr std::uint32_t kEmpty = 0xFFFFFFFF;  // its frame, kFrameMask, is none
  void Grow();
  void Insert(std::uint32_t slot, std::size_t home);
  std::vector<std::uint32_t> slots_;
  std::vector<std::uint32_t> homes_;  // the home slot of each stored frame's hash, for growing
  std::size_t count_ = 0;
};

}  // namespace kestrune::length

#endif  // KESTRUNE_MACHINE_STATE_HASH_H_
