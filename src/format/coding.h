// Endian-neutral encoding of the format's numbers: every 16-bit field is stored high byte first,
// whatever the machine's own byte order. Bytes are handled one by one, never through a cast of a
// record onto the buffer.
#ifndef KESTRUNE_FORMAT_CODING_H_
#define KESTRUNE_FORMAT_CODING_H_

#include <cstdint>

namespace kestrune {

inline void EncodeBigEndian16(char* out, std::uint16_t value) {
  out[0] = static_cast<char>(value >> 8);
  out[1] = static_cast<char>(value & 0xFF);
}

inline std::uint16_t DecodeBigEndian16(const char* in) {
  return static_cast<std::uint16_t>((static_cast<unsigned char>(in[0]) << 8) |
                                    static_cast<unsigned char>(in[1]));
}

}  // namespace kestrune

#endif  // KESTRUNE_FORMAT_CODING_H_
