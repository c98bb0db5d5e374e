#include "builder/ay_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builder/pipeline.h"
#include "support/script_text.h"

namespace kestrune {
namespace {

using testing::Script;

std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (const int value : values) bytes.push_back(static_cast<char>(value));
  return bytes;
}

// One song "Tune" by "A", 750 frames with a fade of 100, stack #FFFF, init #8000, interrupt
// #8003, and two blocks: 100 bytes at #8000 and 50 bytes at #C000. Written out by hand.
TEST(AyWriterTest, WorkedExampleByteForByte) {
  MemoryBlockFiles files;
  const std::string block0(100, '\x11');
  const std::string block1(50, '\x22');
  files.Put("block0.bin", block0);
  files.Put("block1.bin", block1);
  const std::string script =
      Script({"author = A", "newsong", "name = Tune", "songlength = 750", "fadelength = 100",
              "stack = #FFFF", "init = #8000", "interrupt = #8003", "codename = block0.bin",
              "codeaddress = #8000", "codename = block1.bin", "codeaddress = #C000"});
  const std::string expected =
      std::string("ZXAYEMUL") +
      Bytes({0x00, 0x00,                          // file and player version
             0x00, 0x00,                          // no special player
             0x00, 0x2F,                          // author: 12 + 47 = 59
             0x00, 0x2C,                          // misc: 14 + 44 = 58, the empty string
             0x00, 0x00,                          // last song, first song
             0x00, 0x02,                          // song table: 18 + 2 = 20
             0x00, 0x29, 0x00, 0x02,              // name: 61; data: 24
             0x00, 0x01, 0x02, 0x03,              // channels
             0x02, 0xEE, 0x00, 0x64,              // 750 frames, fade 100
             0x00, 0x00,                          // hireg, loreg
             0x00, 0x04, 0x00, 0x08,              // points: 38; blocks: 44
             0xFF, 0xFF, 0x80, 0x00, 0x80, 0x03,  // stack, init, interrupt
             0x80, 0x00, 0x00, 0x64, 0x00, 0x12,  // #8000, 100 bytes, data at 66
             0xC0, 0x00, 0x00, 0x32, 0x00, 0x70,  // #C000, 50 bytes, data at 166
             0x00, 0x00,                          // end of the list
             0x00,                                // the empty string
             0x41, 0x00,                          // "A"
             0x54, 0x75, 0x6E, 0x65, 0x00}) +     // "Tune"
      block0 +
      block1;
  ASSERT_EQ(expected.size(), 216u);
  const Result<std::string> image = BuildAyImage(script, files);
  ASSERT_TRUE(image.ok()) << image.status().message();
  EXPECT_EQ(image.value(), expected);
}

TEST(AyWriterTest, RipperTextStandsBeforeTheBlockDataUnterminated) {
  MemoryBlockFiles files;
  files.Put("f", "DATA");
  const std::string base = Script({"newsong", "songlength = 1", "codename = f", "codeaddress = 1"});
  const Result<std::string> without = BuildAyImage(base, files);
  const Result<std::string> with = BuildAyImage("ripper = Rip=d\r\n" + base, files);
  ASSERT_TRUE(without.ok());
  ASSERT_TRUE(with.ok());
  EXPECT_EQ(with.value().size(), without.value().size() + 5);
  EXPECT_EQ(with.value().substr(with.value().size() - 9), "Rip=dDATA");
  EXPECT_EQ(with.value().substr(0, 44), without.value().substr(0, 44));  // records unchanged
}

TEST(AyWriterTest, FileVersionPlayerVersionFirstSongAndRegisters) {
  MemoryBlockFiles files;
  files.Put("f", "F");
  const std::string script =
      Script({"fileversion = 3", "playerversion = 4", "firstsong = 1", "newsong", "songlength = 1",
              "hireg = #12", "loreg = #34", "codename = f", "codeaddress = 1", "newsong",
              "songlength = #1234", "fadelength = #5678", "codename = f", "codeaddress = 2"});
  const Result<std::string> image = BuildAyImage(script, files);
  ASSERT_TRUE(image.ok()) << image.status().message();
  const std::string& bytes = image.value();
  EXPECT_EQ(bytes.substr(8, 2), Bytes({3, 4}));
  EXPECT_EQ(bytes.substr(16, 2), Bytes({1, 1}));  // last song, first song
  EXPECT_EQ(bytes.substr(28, 10), Bytes({0, 1, 2, 3, 0, 1, 0, 0, 0x12, 0x34}));
  EXPECT_EQ(bytes.substr(42, 8), Bytes({0, 1, 2, 3, 0x12, 0x34, 0x56, 0x78}));
}

}  // namespace
}  // namespace kestrune
