// The memory as the machine sets it up for a song (MACHINE.md): laid whole for a machine, or page
// by page for the loop search, which needs the set-up bytes of the few pages a song writes.
#ifndef KESTRUNE_MACHINE_SET_UP_H_
#define KESTRUNE_MACHINE_SET_UP_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "machine/machine_song.h"
#include "machine/state_hash.h"

namespace kestrune::length {

// Bytes 0 to 0x0037 of memory hold at most the start-up code, 0x0038 the interrupt's EI.
inline constexpr std::uint16_t kInterruptEntry = 0x0038;

// The length of the start-up code that `song` gets at address 0.
std::size_t StartUpLength(const SongImage& song);

// Writes bytes `first` to `first + length` (at most kMemorySize) of the memory as set up for
// `song` to `out`: the fill, the blocks over it in their order, the start-up code over them.
void LaySetUp(const SongImage& song, std::size_t first, std::size_t length, std::uint8_t* out);

// The set-up memory of a song, each page laid the first time it is asked for.
class SetUpPages {
 public:
  // `song` must outlive this object.
  explicit SetUpPages(const SongImage& song) : song_(song) { pages_.reserve(kPagesReserved); }
  // The kPageSize bytes of page `page`, valid until the next call.
  const std::uint8_t* Page(std::size_t page);
  std::size_t memoryBytes() const {
    return sizeof slot_ + pages_.capacity() * sizeof(std::array<std::uint8_t, kPageSize>);
  }

 private:
  // A song writes a few pages: room for them at once, rather than growing from one.
  static constexpr std::size_t kPagesReserved = 16;
  const SongImage& song_;
  std::array<std::uint16_t, kPageCount> slot_{};  // 1 + the page's place in pages_; 0: not laid
  std::vector<std::array<std::uint8_t, kPageSize>> pages_;
};

}  // namespace kestrune::length

#endif  // KESTRUNE_MACHINE_SET_UP_H_
