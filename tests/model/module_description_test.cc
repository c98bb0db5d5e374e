#include "model/module_description.h"

#include <gtest/gtest.h>

namespace kestrune {
namespace {

TEST(ModuleDescriptionTest, ResetGivesTheStartState) {
  ModuleDescription module;
  InternString(module, "old");
  AddSong(module);
  module.LineCounter = 7;
  module.RipperText.assign(1, 'x');  // not = "x": g++ 12 -O2 warns falsely (-Wrestrict)
  ResetModule(module);

  EXPECT_EQ(module.LineCounter, 0);
  EXPECT_EQ(module.SongCount, 0);
  EXPECT_EQ(module.StoredSongs(), 0u);
  ASSERT_EQ(module.strings.size(), 1);
  EXPECT_EQ(module.strings.at(0).text, "");
  EXPECT_FALSE(module.strings.at(0).used);
  EXPECT_EQ(module.blockFiles.size(), 0);
  EXPECT_EQ(std::string(module.header.fileId.data(), 4), "ZXAY");
  EXPECT_EQ(std::string(module.header.typeId.data(), 4), "EMUL");
  EXPECT_EQ(module.AuthorIndex, 0);
  EXPECT_EQ(module.MiscIndex, 0);
  EXPECT_EQ(module.RipperText, "");
}

TEST(ModuleDescriptionTest, NewSongHasItsDefaults) {
  ModuleDescription module;
  ResetModule(module);
  AddSong(module);
  ASSERT_EQ(module.SongCount, 1);
  const SongData& data = module.CurrentData();
  EXPECT_EQ(data.channelA, 0);
  EXPECT_EQ(data.channelB, 1);
  EXPECT_EQ(data.channelC, 2);
  EXPECT_EQ(data.channelNoise, 3);
  EXPECT_EQ(data.songLength, 0);
  EXPECT_EQ(data.fadeLength, 0);
  EXPECT_EQ(data.hiReg, 0);
  EXPECT_EQ(data.loReg, 0);
  EXPECT_EQ(module.CurrentPoints().stack, 0);
  EXPECT_EQ(module.CurrentPoints().init, 0);
  EXPECT_EQ(module.CurrentPoints().interrupt, 0);
  EXPECT_EQ(module.CurrentDescriptor().nameIndex, 0);
  EXPECT_TRUE(module.CurrentDescriptor().blocks.empty());
}

TEST(ModuleDescriptionTest, SongsBeyondTheFileLimitShareOneFreshSlot) {
  ModuleDescription module;
  ResetModule(module);
  for (int i = 0; i < 1000; ++i) {
    AddSong(module);
    // The current song always starts with its defaults, whatever the one before it held.
    EXPECT_EQ(module.CurrentData().hiReg, 0);
    EXPECT_TRUE(module.CurrentDescriptor().blocks.empty());
    module.CurrentData().hiReg = 9;
    module.CurrentDescriptor().blocks.push_back(BlockEntry{});
  }
  EXPECT_EQ(module.SongCount, 1000);
  EXPECT_EQ(module.StoredSongs(), static_cast<std::size_t>(kMaxSongs + 1));
}

TEST(ModuleDescriptionTest, BlockFileNamesAreKeptAsWritten) {
  ModuleDescription module;
  ResetModule(module);
  EXPECT_EQ(InternBlockFile(module, "music.bin"), 0);
  EXPECT_EQ(InternBlockFile(module, "./music.bin"), 1);  // the same file, another name
  EXPECT_EQ(InternBlockFile(module, "MUSIC.BIN"), 2);
  EXPECT_EQ(InternBlockFile(module, "music.bin"), 0);
  EXPECT_EQ(module.blockFiles.at(1), "./music.bin");
}

}  // namespace
}  // namespace kestrune
