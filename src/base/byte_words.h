// Bytes eight at a time in one 64-bit word, the first byte in the lowest bits, for the scans that
// run over every line of a script: finding its end and its "=", lower-casing its key, hashing
// texts.
#ifndef KESTRUNE_BASE_BYTE_WORDS_H_
#define KESTRUNE_BASE_BYTE_WORDS_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kestrune {

inline constexpr std::uint64_t kEveryByte = 0x0101010101010101;

// `value` with its bytes in the opposite order.
template <typename Word>
constexpr Word ReverseBytes(Word value) {
  Word reversed = 0;
  for (std::size_t i = 0; i < sizeof(Word); ++i) {
    reversed = static_cast<Word>((reversed << 8) | (value & 0xFF));
    value = static_cast<Word>(value >> 8);
  }
  return reversed;
}

template <typename Word>
Word LoadBytes(const char* bytes) {
  Word word;
  std::memcpy(&word, bytes, sizeof(word));
  if constexpr (std::endian::native == std::endian::big) word = ReverseBytes(word);
  return word;
}

// The 8 bytes at `bytes`.
inline std::uint64_t LoadWord(const char* bytes) { return LoadBytes<std::uint64_t>(bytes); }

// The `size` (at most 8) bytes at `bytes`, zero above them; reads no byte beyond them.
inline std::uint64_t LoadShortWord(const char* bytes, std::size_t size) {
  if (size >= 4) {  // two loads of 4 that overlap where size < 8
    const std::uint64_t low = LoadBytes<std::uint32_t>(bytes);
    const std::uint64_t high = LoadBytes<std::uint32_t>(bytes + size - 4);
    return low | (high << (8 * (size - 4)));
  }
  if (size == 0) return 0;
  const auto byte = [bytes](std::size_t i) {
    return static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
  };
  return byte(0) | byte(size / 2) | byte(size - 1);
}

// The position (0 to 7) of the first byte of `word` equal to `byte`, or 8 when none is.
inline std::size_t FindByteInWord(std::uint64_t word, char byte) {
  const std::uint64_t x = word ^ (kEveryByte * static_cast<unsigned char>(byte));
  // The lowest high bit set marks the first zero byte of x exactly; the borrows of the
  // subtraction reach only the bytes above it.
  const std::uint64_t zero = (x - kEveryByte) & ~x & (kEveryByte * 0x80);
  return static_cast<std::size_t>(std::countr_zero(zero)) / 8;
}

// The first byte equal to `byte` in [begin, end), or nullptr.
inline const char* FindByte(const char* begin, const char* end, char byte) {
#if defined(__SSE2__)
  // Sixteen bytes a step where the processor has the instructions for it, as every x86-64 has.
  const __m128i wanted = _mm_set1_epi8(byte);
  for (; end - begin >= 16; begin += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin));
    const auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)));
    if (found != 0) return begin + std::countr_zero(found);
  }
#endif
  for (; end - begin >= 8; begin += 8) {
    const std::size_t at = FindByteInWord(LoadWord(begin), byte);
    if (at < 8) return begin + at;
  }
  const auto rest = static_cast<std::size_t>(end - begin);
  if (rest == 0) return nullptr;
  const std::size_t at = FindByteInWord(LoadShortWord(begin, rest), byte);
  return at < rest ? begin + at : nullptr;
}

// `word` with its ASCII capital letters made small; every other byte, 0x80 and up too, as it is.
constexpr std::uint64_t LowerAsciiWord(std::uint64_t word) {
  const std::uint64_t seven_bits = word & (kEveryByte * 0x7F);
  // No byte overflows into the next: each sum stays below 0x100.
  const std::uint64_t above_z = seven_bits + kEveryByte * (0x7F - 'Z');  // high bit: beyond 'Z'
  const std::uint64_t from_a = seven_bits + kEveryByte * (0x80 - 'A');   // high bit: 'A' or more
  const std::uint64_t capital = from_a & ~above_z & ~word & (kEveryByte * 0x80);
  return word | (capital >> 2);  // 0x80 >> 2 is the 0x20 between 'A' and 'a'
}

}  // namespace kestrune

#endif  // KESTRUNE_BASE_BYTE_WORDS_H_
