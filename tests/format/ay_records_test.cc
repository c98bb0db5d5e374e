/*
 * Checks the byte form of the file's records: 16-bit words with the high byte first, and fields
 * one after another without padding. Bytes spells out the expected bytes and Encoded produces the
 * real ones, so that the two can be compared as strings; decoding is checked by reading such bytes
 * back.
 */
#include "format/ay_records.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrune {
namespace {

std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (const int value : values) bytes.push_back(static_cast<char>(value));
  return bytes;
}

// The string is sized from kRecordSize, so a record of the wrong length fails the comparison as
// well.
template <typename Record>
std::string Encoded(const Record& record) {
  std::string bytes(kRecordSize<Record>, '\0');
  EncodeRecord(record, bytes.data());
  return bytes;
}

TEST(CodingTest, HighByteFirst) {
  char bytes[2];
  EncodeBigEndian16(bytes, 0x8003);
  EXPECT_EQ(std::string(bytes, 2), Bytes({0x80, 0x03}));
  EXPECT_EQ(DecodeBigEndian16(bytes), 0x8003);
  EncodeBigEndian16(bytes, 0x00FF);
  EXPECT_EQ(std::string(bytes, 2), Bytes({0x00, 0xFF}));
  // Both bytes have the top bit set: where char is signed, a decoder that did not go through
  // unsigned char would spoil the high byte.
  EXPECT_EQ(DecodeBigEndian16(Bytes({0xFF, 0xFE}).data()), 0xFFFE);
}

// Every field of every record with a value of its own, so that a field written to the wrong
// place, in the wrong order or the wrong byte order shows.
TEST(RecordsTest, EachFieldInFileOrderAndBackAgain) {
  ModuleHeader header;
  header.fileVersion = 1;
  header.playerVersion = 2;
  header.specialPlayerPtr = 0x0304;
  header.authorPtr = 0x0506;
  header.miscPtr = 0x0708;
  header.lastSong = 9;
  header.firstSong = 10;
  header.songsPtr = 0x0B0C;
  // With these values the bytes after the 8-letter tag count from 1 to 12, so two swapped bytes
  // break the run.
  EXPECT_EQ(Encoded(header), "ZXAYEMUL" + Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  const ModuleHeader header_back = DecodeRecord<ModuleHeader>(Encoded(header).data());
  EXPECT_EQ(Encoded(header_back), Encoded(header));
  EXPECT_EQ(std::string(header_back.typeId.data(), 4), "EMUL");

  EXPECT_EQ(Encoded(SongEntry{0x0102, 0x0304}), Bytes({1, 2, 3, 4}));
  SongData data{4, 5, 6, 7, 0x0809, 0x0A0B, 12, 13, 0x0E0F, 0x1011};
  EXPECT_EQ(Encoded(data), Bytes({4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}));
  const SongData data_back = DecodeRecord<SongData>(Encoded(data).data());
  EXPECT_EQ(data_back.songLength, 0x0809);
  EXPECT_EQ(data_back.addressesPtr, 0x1011);
  EXPECT_EQ(data_back.channelNoise, 7);
  EXPECT_EQ(Encoded(SongPoints{0x0102, 0x0304, 0x0506}), Bytes({1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(Encoded(BlockEntry{0xC000, 0x0102, 0xFFFE}), Bytes({0xC0, 0, 1, 2, 0xFF, 0xFE}));
  const BlockEntry block_back = DecodeRecord<BlockEntry>(Bytes({0xC0, 0, 1, 2, 0xFF, 0xFE}).data());
  EXPECT_EQ(block_back.offset, 0xFFFE);
}

TEST(RecordsTest, FieldOffsetsFollowTheFieldList) {
  EXPECT_EQ(kFieldOffset<&ModuleHeader::fileVersion>, 8u);
  EXPECT_EQ(kFieldOffset<&ModuleHeader::lastSong>, 16u);
  EXPECT_EQ(kFieldOffset<&SongEntry::dataPtr>, 2u);
  EXPECT_EQ(kFieldOffset<&SongData::songLength>, 4u);
  // Four channel bytes and two 16-bit lengths come before hiReg: 4 + 2 + 2 = 8.
  EXPECT_EQ(kFieldOffset<&SongData::hiReg>, 8u);
  EXPECT_EQ(kFieldOffset<&SongPoints::interrupt>, 4u);
  EXPECT_EQ(kFieldOffset<&BlockEntry::length>, 2u);
}

TEST(RecordsTest, NewSongDataCarriesTheChannelBytes) {
  EXPECT_EQ(Encoded(SongData{}).substr(0, 4), Bytes({0, 1, 2, 3}));
}

}  // namespace
}  // namespace kestrune
