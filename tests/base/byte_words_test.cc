#include "base/byte_words.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace kestrune {
namespace {

// Every position of the byte looked for, in texts of 0 to 40 bytes, at every offset from an
// aligned start, against std::memchr; bytes of the same low bits and bytes 0x80 and up around it.
TEST(ByteWordsTest, FindByteAgreesWithMemchr) {
  for (const char wanted : {'\r', '=', '\0', static_cast<char>(0x8D), static_cast<char>(0xFF)}) {
    for (std::size_t size = 0; size <= 40; ++size) {
      for (std::size_t at = 0; at <= size; ++at) {  // at == size: not in the text
        std::string text;
        for (std::size_t i = 0; i < size; ++i) {
          text.push_back(static_cast<char>(i % 3 == 0 ? wanted ^ 0x80 : wanted + 1 + i));
        }
        if (at < size) text[at] = wanted;
        if (at + 1 < size) text[at + 1] = wanted;  // only the first one counts
        for (std::size_t offset = 0; offset < 8; ++offset) {
          SCOPED_TRACE(testing::Message()
                       << "byte " << int(static_cast<unsigned char>(wanted)) << ", size " << size
                       << ", at " << at << ", offset " << offset);
          // Bytes equal to the wanted one just outside the text must not be found.
          std::string buffer(offset, wanted);
          buffer += text;
          buffer.append(8, wanted);
          const char* const begin = buffer.data() + offset;
          const void* const expected = std::memchr(begin, wanted, size);
          EXPECT_EQ(static_cast<const void*>(FindByte(begin, begin + size, wanted)), expected);
        }
      }
    }
  }
}

TEST(ByteWordsTest, ShortWordsPutTheFirstByteLowest) {
  const char bytes[] = "\x01\x02\x03\x04\x05\x06\x07\x08\xFF";
  const std::uint64_t expected[] = {
      0x0,          0x01,           0x0201,           0x030201,           0x04030201,
      0x0504030201, 0x060504030201, 0x07060504030201, 0x0807060504030201,
  };
  for (std::size_t size = 0; size <= 8; ++size) {
    SCOPED_TRACE(size);
    EXPECT_EQ(LoadShortWord(bytes, size), expected[size]);
  }
  EXPECT_EQ(LoadWord(bytes + 1), 0xFF08070605040302);
  EXPECT_EQ(LoadShortWord(bytes + 6, 3), 0xFF0807);
}

TEST(ByteWordsTest, LowerCasesOnlyAsciiCapitals) {
  for (int c = 0; c < 256; ++c) {
    SCOPED_TRACE(c);
    const int lowered = c >= 'A' && c <= 'Z' ? c + 32 : c;
    // The byte alone, and beside bytes that are and are not capitals.
    EXPECT_EQ(LowerAsciiWord(static_cast<std::uint64_t>(c)), static_cast<std::uint64_t>(lowered));
    const std::uint64_t word = 0x5A40C15B0041007F | (static_cast<std::uint64_t>(c) << 8);
    EXPECT_EQ(LowerAsciiWord(word),
              0x7A40C15B0061007F | (static_cast<std::uint64_t>(lowered) << 8));
  }
}

}  // namespace
}  // namespace kestrune
