// Which bytes of a .ay file something points to, and which nothing does.
#ifndef KESTRUNE_UNPACK_UNREFERENCED_BYTES_H_
#define KESTRUNE_UNPACK_UNREFERENCED_BYTES_H_

#include <vector>

#include "format/ay_reader.h"
#include "format/byte_range.h"

namespace kestrune {

// The parts of `file` that its pointers reach, as the reader found them: the header, the song
// table entries read, each song's data, points and block list (with its zero word, when there is
// one), every text with its zero byte, and every block's data within the file. In no order.
std::vector<ByteRange> ReferencedRanges(const AyFile& file);

}  // namespace kestrune

#endif  // KESTRUNE_UNPACK_UNREFERENCED_BYTES_H_
