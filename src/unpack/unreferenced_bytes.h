// Which bytes of a .ay file something points to, and which nothing does.
#ifndef KESTRUNE_UNPACK_UNREFERENCED_BYTES_H_
#define KESTRUNE_UNPACK_UNREFERENCED_BYTES_H_

#include <cstdint>
#include <vector>

#include "format/ay_reader.h"

namespace kestrune {

// The bytes from `begin` up to, not including, `end`.
struct ByteRange {
  std::int64_t begin = 0;
  std::int64_t end = 0;
  std::int64_t size() const { return end - begin; }
};

// The parts of `file` that its pointers reach, as the reader found them: the header, the song
// table entries read, each song's data, points and block list (with its zero word, when there is
// one), every text with its zero byte, and every block's data within the file. In no order.
std::vector<ByteRange> ReferencedRanges(const AyFile& file);

// The runs of bytes of a file of `size` bytes that lie in none of `used`, in file order; runs
// that touch are one run. Work grows with used.size() only, never with `size`.
std::vector<ByteRange> UncoveredRuns(std::int64_t size, std::vector<ByteRange> used);

}  // namespace kestrune

#endif  // KESTRUNE_UNPACK_UNREFERENCED_BYTES_H_
