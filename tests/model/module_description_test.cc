/*
 * Checks the module state that is filled while a description is read: what a reset leaves behind,
 * what a new song starts with, and how songs and block file names are numbered. The tests call
 * ResetModule before they look at anything, since it is what puts the empty text into the string
 * table.
 */
#include "model/module_description.h"

#include <gtest/gtest.h>

namespace kestrune {
namespace {

TEST(ModuleDescriptionTest, ResetGivesTheStartState) {
  ModuleDescription module;
  // Values unlike the start state are set first, so that a reset that left one of them alone would
  // fail below.
  InternString(module, "old");
  AddSong(module);
  module.fileVersion = 1;
  module.playerVersion = 2;
  module.firstSong = 3;
  module.LineCounter = 7;
  module.RipperText.assign(1, 'x');  // not = "x": g++ 12 -O2 warns falsely (-Wrestrict)
  ResetModule(module);

  EXPECT_EQ(module.LineCounter, 0);
  EXPECT_EQ(module.SongCount, 0);
  EXPECT_TRUE(module.songs.empty());
  // A reset table is not empty: "" holds index 0, the value that the author, misc and song name
  // indices start with.
  ASSERT_EQ(module.strings.size(), 1);
  EXPECT_EQ(module.strings.at(0), "");
  EXPECT_EQ(module.blockFiles.size(), 0);
  EXPECT_EQ(module.fileVersion, 0);
  EXPECT_EQ(module.playerVersion, 0);
  EXPECT_EQ(module.firstSong, 0);
  EXPECT_EQ(module.AuthorIndex, 0);
  EXPECT_EQ(module.MiscIndex, 0);
  EXPECT_EQ(module.RipperText, "");
}

TEST(ModuleDescriptionTest, NewSongHasItsDefaults) {
  ModuleDescription module;
  ResetModule(module);
  AddSong(module);
  ASSERT_EQ(module.SongCount, 1);
  const SongDescriptor& song = module.CurrentSong();
  EXPECT_EQ(song.songLength, 0);
  EXPECT_EQ(song.fadeLength, 0);
  EXPECT_EQ(song.hiReg, 0);
  EXPECT_EQ(song.loReg, 0);
  EXPECT_EQ(song.stack, 0);
  EXPECT_EQ(song.init, 0);
  EXPECT_EQ(song.interrupt, 0);
  EXPECT_EQ(song.nameIndex, 0);
  EXPECT_TRUE(song.blocks.empty());
}

TEST(ModuleDescriptionTest, SongsBeyondTheFileLimitShareOneFreshSlot) {
  ModuleDescription module;
  ResetModule(module);
  for (int i = 0; i < 1000; ++i) {
    AddSong(module);
    // The current song always starts with its defaults, whatever the one before it held.
    EXPECT_EQ(module.CurrentSong().hiReg, 0);
    EXPECT_TRUE(module.CurrentSong().blocks.empty());
    // Soiling the slot after the checks makes the next round prove that AddSong clears a slot it
    // uses again.
    module.CurrentSong().hiReg = 9;
    module.CurrentSong().blocks.push_back(SongBlock{});
  }
  // The count goes on to 1000 while the storage stops at kMaxSongs slots plus the shared one.
  EXPECT_EQ(module.SongCount, 1000);
  EXPECT_EQ(module.songs.size(), static_cast<std::size_t>(kMaxSongs + 1));
}

TEST(ModuleDescriptionTest, BlockFileNamesAreKeptAsWritten) {
  ModuleDescription module;
  ResetModule(module);
  // Names are compared as text, not as paths, so three spellings take 0, 1 and 2, and only the
  // exact repeat returns to 0.
  EXPECT_EQ(InternBlockFile(module, "music.bin"), 0);
  EXPECT_EQ(InternBlockFile(module, "./music.bin"), 1);  // the same file, another name
  EXPECT_EQ(InternBlockFile(module, "MUSIC.BIN"), 2);
  EXPECT_EQ(InternBlockFile(module, "music.bin"), 0);
  EXPECT_EQ(module.blockFiles.at(1), "./music.bin");
}

}  // namespace
}  // namespace kestrune
