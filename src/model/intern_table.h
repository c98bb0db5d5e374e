// A table of distinct byte strings in first-met order, each found again in constant time.
#ifndef KESTRUNE_MODEL_INTERN_TABLE_H_
#define KESTRUNE_MODEL_INTERN_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/large_array_allocator.h"

namespace kestrune {

// Texts are compared exactly, byte for byte; entries are never removed or changed, so an index
// keeps its meaning for the whole run. All texts share one buffer, and the index is an open
// addressing hash table of entry numbers, which keeps a table of millions of short texts small.
class InternTable {
 public:
  InternTable();

  // Returns the index of the entry equal to `text`, appending a new entry (whose index is the old
  // size) when there is none.
  std::int32_t Intern(std::string_view text);

  // REQUIRES: 0 <= index < size()
  std::string_view Text(std::int32_t index) const {
    const auto i = static_cast<std::size_t>(index);
    return std::string_view(bytes_).substr(starts_[i], starts_[i + 1] - starts_[i]);
  }

  std::int32_t size() const { return static_cast<std::int32_t>(hashes_.size()); }

  // Empties the table.
  void Clear();

 private:
  static constexpr std::uint32_t kEmptySlot = 0;

  void Grow();
  std::uint32_t Mask() const { return static_cast<std::uint32_t>(slots_.size() - 1); }

  template <typename T>
  using LargeArray = std::vector<T, LargeArrayAllocator<T>>;

  std::basic_string<char, std::char_traits<char>, LargeArrayAllocator<char>> bytes_;  // every text
  LargeArray<std::uint64_t> starts_;  // text i is bytes_[starts_[i], starts_[i + 1])
  LargeArray<std::uint32_t> hashes_;  // hash of text i, for placing it anew when the slots grow
  // A power of two long. Under the mask's bits a slot holds its entry's number plus one, or
  // kEmptySlot; above them the bits of its hash that the slot's number does not use, so that a
  // probe reads nothing but the slot until the hash matches. The load stays at most one half, so
  // every entry number plus one fits under the mask.
  LargeArray<std::uint32_t> slots_;
};

}  // namespace kestrune

#endif  // KESTRUNE_MODEL_INTERN_TABLE_H_
