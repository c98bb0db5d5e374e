// Hashes of the machine's state at frame boundaries, kept up to date page by page, and the table
// that finds earlier frames with the same hash.
#ifndef KESTRUNE_TOOLS_CHECK_LENGTH_STATE_HASH_H_
#define KESTRUNE_TOOLS_CHECK_LENGTH_STATE_HASH_H_

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace kestrune::length {

inline constexpr std::size_t kPageSize = 256;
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

// The hash of page `index`, whose kPageSize bytes start at `page`.
std::uint64_t HashPage(const std::uint8_t* page, std::size_t index);

// The hash of the whole memory as the sum of its page hashes, so that a frame rehashes only the
// pages it wrote.
class MemoryHash {
 public:
  // Hashes every page of `memory` (kMemorySize bytes).
  explicit MemoryHash(const std::uint8_t* memory);
  // Rehashes the pages flagged in `written` and clears their flags.
  void Update(const std::uint8_t* memory, PageFlags& written);
  std::uint64_t value() const { return sum_; }

 private:
  std::array<std::uint64_t, kPageCount> pages_{};
  std::uint64_t sum_ = 0;
};

// A multimap from state hashes to the frames that had them, by open addressing.
class FrameTable {
 public:
  FrameTable();
  void Insert(std::uint64_t hash, std::uint32_t frame);
  // Appends to `out` every frame stored with `hash`, earliest first.
  void Find(std::uint64_t hash, std::vector<std::uint32_t>& out) const;
  std::size_t memoryBytes() const { return slots_.size() * sizeof(Slot); }

 private:
  struct Slot {
    std::uint64_t hash = 0;
    std::uint32_t frame = 0;
    bool used = false;
  };
  void Grow();
  std::vector<Slot> slots_;
  std::size_t count_ = 0;
};

}  // namespace kestrune::length

#endif  // KESTRUNE_TOOLS_CHECK_LENGTH_STATE_HASH_H_
