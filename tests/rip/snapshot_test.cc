// The snapshot reader: every format libspectrum writes, 48K and 128K, read back into the machine's
// state; .z80 files of versions 1 and 2 made by hand; and files that are no snapshot.
#include "snapshot/snapshot.h"

#ifndef _WIN32
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "test_games.h"

namespace kestrune::snapshot {
namespace {

using testing::GameOptions;
using testing::MakeTestGame;

// One row of the format table. The type, compress and machine128 fields tell MakeTestGame what to
// write, name is the file name given to ReadSnapshot, and the remaining fields only choose what
// the test expects. A row that leaves out model128 expects a plain 128K.
struct FormatCase {
  const char* name;
  libspectrum_id_t type;
  bool compress;
  bool machine128;
  bool ayOn48;  // whether the format keeps the AY interface of a 48K machine
  // The model libspectrum reads back: a 128K .sna does not say which 128K machine it is.
  Model model128 = Model::k128;
};

class SnapshotFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(SnapshotFormats, ReadsTheMachineBack) {
  const FormatCase& c = GetParam();
  GameOptions options;
  options.machine128 = c.machine128;
  const testing::TestGame game = MakeTestGame(options, c.type, c.compress);
  const SnapshotRead read = ReadSnapshot(game.snapshot, c.name);
  ASSERT_TRUE(read.ok) << read.error;
  const Snapshot& snap = read.snapshot;
  EXPECT_EQ(snap.model, c.machine128 ? c.model128 : Model::k48);
  // A frame is scan lines times T-states per line: 312 x 224 = 69888 on the 48K, 320 x 224 = 71680
  // on the Pentagon, 311 x 228 = 70908 on the 128K.
  EXPECT_EQ(snap.frameTstates, !c.machine128                    ? 69888u
                               : c.model128 == Model::kPentagon ? 71680u
                                                                : 70908u);
  EXPECT_EQ(snap.hasAy, c.machine128 || c.ayOn48);
  EXPECT_EQ(snap.pages128, c.machine128);
  // Registers are reached by index, in the order Z80Header also uses when it lays out a .z80
  // header, so a change to that order must reach both places.
  EXPECT_EQ(snap.registers[10], 0x8000) << "PC";
  EXPECT_EQ(snap.registers[11], 0xBF00) << "SP";
  EXPECT_EQ(snap.registers[9], 0x5C3A) << "IY";
  EXPECT_EQ(snap.registers[12], 0x90) << "I";
  EXPECT_EQ(snap.registers[15], 2) << "IM";
  EXPECT_EQ(snap.registers[16], 1) << "IFF1";
  if (c.machine128) {
    EXPECT_EQ(snap.port7ffd, 0x10);
    // The size is asserted, not merely expected, because indexing a bank that was left empty would
    // be undefined behaviour.
    ASSERT_EQ(snap.ram[4].size(), kBankSize);
    EXPECT_EQ(snap.ram[4][0], 0x2A) << "the music's first byte in bank 4";
    EXPECT_EQ(snap.ram[0][0], 0x2A) << "bank 0 holds another music at #C000";
  } else {
    // A 48K machine fills only banks 5, 2 and 0. The others must stay empty rather than hold
    // zeros, since an empty bank is how MakeVersion2Z80 knows to write no block for it.
    for (std::size_t bank : {1, 3, 4, 6, 7}) EXPECT_TRUE(snap.ram[bank].empty()) << bank;
    ASSERT_EQ(snap.ram[2].size(), kBankSize);
    // Bank 2 starts at #8000, so the offset is #A000 - #8000 = 0x2000. The byte 0x2A is the opcode
    // of LD HL,(nn), the play routine's first instruction.
    EXPECT_EQ(snap.ram[2][0x2000], 0x2A) << "the music's first byte at #A000";
  }
  EXPECT_EQ(snap.ram[2][0x10FF], 0x00) << "the IM 2 vector's low byte";
  EXPECT_EQ(snap.ram[2][0x1100], 0x81) << "the IM 2 vector's high byte";
}

INSTANTIATE_TEST_SUITE_P(
    Formats, SnapshotFormats,
    ::testing::Values(FormatCase{"game.z80", LIBSPECTRUM_ID_SNAPSHOT_Z80, true, false, true},
                      FormatCase{"game.z80", LIBSPECTRUM_ID_SNAPSHOT_Z80, false, false, true},
                      FormatCase{"game.z80", LIBSPECTRUM_ID_SNAPSHOT_Z80, true, true, true},
                      FormatCase{"game.sna", LIBSPECTRUM_ID_SNAPSHOT_SNA, false, false, false},
                      FormatCase{"game.sna", LIBSPECTRUM_ID_SNAPSHOT_SNA, false, true, false,
                                 Model::kPentagon},
                      FormatCase{"game.szx", LIBSPECTRUM_ID_SNAPSHOT_SZX, true, false, true},
                      FormatCase{"game.szx", LIBSPECTRUM_ID_SNAPSHOT_SZX, false, true, true}),
    [](const auto& info) {
      // The test's name comes from the extension, as gtest allows no dot in it: "game.z80" becomes
      // "z80_48K_compressed". The suffixes keep the names unique, which gtest also requires; the
      // first two rows differ in compression alone.
      std::string name = info.param.name;
      name = name.substr(name.find('.') + 1);
      return name + (info.param.machine128 ? "_128K" : "_48K") +
             (info.param.compress ? "_compressed" : "");
    });

TEST(SnapshotReader, ReadsAVersion1Z80) {
  const testing::TestGame game = MakeTestGame({}, LIBSPECTRUM_ID_SNAPSHOT_Z80);
  const SnapshotRead original = ReadSnapshot(game.snapshot, "game.z80");
  ASSERT_TRUE(original.ok);
  const std::vector<std::uint8_t> v1 = testing::MakeVersion1Z80(original.snapshot);
  const SnapshotRead read = ReadSnapshot(v1, "old.z80");
  ASSERT_TRUE(read.ok) << read.error;
  EXPECT_EQ(read.snapshot.model, Model::k48);
  EXPECT_FALSE(read.snapshot.hasAy) << "version 1 knows no AY interface";
  // Stops before indices 15 to 17, the interrupt mode and the two interrupt flip-flops.
  for (std::size_t i = 0; i < 15; ++i) {
    EXPECT_EQ(read.snapshot.registers[i], original.snapshot.registers[i]) << "register " << i;
  }
  // The order in which a version 1 file stores its memory: #4000, #8000, then #C000.
  for (std::size_t bank : {5, 2, 0})
    EXPECT_EQ(read.snapshot.ram[bank], original.snapshot.ram[bank]);
}

TEST(SnapshotReader, ReadsAVersion2Z80) {
  const struct {
    const char* what;
    bool machine128;
    bool plus2;
    Model model;
  } cases[] = {{"48K with an AY", false, false, Model::k48},
               {"128K, numbered as version 2 does", true, false, Model::k128},
               {"+2, the 128K modified", true, true, Model::kPlus2}};
  for (const auto& c : cases) {
    GameOptions options;
    options.machine128 = c.machine128;
    const SnapshotRead original =
        ReadSnapshot(MakeTestGame(options, LIBSPECTRUM_ID_SNAPSHOT_Z80).snapshot, "game.z80");
    ASSERT_TRUE(original.ok) << c.what;
    // The edited copy is both what gets written and what the result is compared with. A volume in
    // register 8 and a selected register other than 0 show that the AY fields come from the file
    // and not from defaults.
    Snapshot snap = original.snapshot;
    snap.ay[8] = 0x0B;
    snap.aySelected = 8;
    const SnapshotRead read = ReadSnapshot(testing::MakeVersion2Z80(snap, c.plus2), "v2.z80");
    ASSERT_TRUE(read.ok) << c.what << ": " << read.error;
    EXPECT_EQ(read.snapshot.model, c.model) << c.what;
    EXPECT_TRUE(read.snapshot.hasAy) << c.what;
    EXPECT_EQ(read.snapshot.pages128, c.machine128) << c.what;
    EXPECT_EQ(read.snapshot.port7ffd, snap.port7ffd) << c.what;
    EXPECT_EQ(read.snapshot.ay, snap.ay) << c.what;
    EXPECT_EQ(read.snapshot.aySelected, 8) << c.what;
    // Includes PC at index 10, which version 2 keeps in its additional header; the first 30 bytes
    // hold 0 in its place.
    for (std::size_t i = 0; i < 15; ++i) {
      EXPECT_EQ(read.snapshot.registers[i], snap.registers[i]) << c.what << ": register " << i;
    }
    // Empty banks are compared too, so a bank without a block must come back empty. On the 48K,
    // banks 0, 2 and 5 are written as pages 5, 4 and 8, so this also checks the page numbering.
    for (std::size_t bank = 0; bank < kBankCount; ++bank) {
      EXPECT_EQ(read.snapshot.ram[bank], snap.ram[bank]) << c.what << ": bank " << bank;
    }
  }
}

TEST(SnapshotReader, RefusesWhatIsNoSnapshot) {
  const testing::TestGame game = MakeTestGame({}, LIBSPECTRUM_ID_SNAPSHOT_Z80);
  // Forty bytes hold the 30-byte basic header but end inside the additional one, which needs at
  // least 2 + 23 more.
  const std::vector<std::uint8_t> cut(game.snapshot.begin(), game.snapshot.begin() + 40);
  const std::vector<std::uint8_t> text = {'h', 'e', 'l', 'l', 'o'};
  // One byte over the limit, the smallest size that must be refused.
  const std::vector<std::uint8_t> huge(kMaxSnapshotBytes + 1, 0);
  const std::vector<std::uint8_t> bzip2 = {'B', 'Z', 'h'};  // libspectrum would unpack it
  const std::vector<std::uint8_t> gzip = {0x1F, 0x8B, 8, 0};
  // Eight bytes libspectrum takes for a .z80 by their content, and faults on when it reads them.
  const std::vector<std::uint8_t> faulting = {0x45, 0, 0, 0, 0, 0, 0, 0};
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* name;
  } cases[] = {{"empty", {}, "a.z80"},
               {"text", text, "a.txt"},
               {"a .z80 cut short", cut, "a.z80"},
               {"larger than any snapshot", huge, "a.sna"},
               {"bzip2", bzip2, "a.z80.bz2"},
               {"gzip", gzip, "a.z80.gz"},
               {"eight bytes libspectrum faults on", faulting, "in"}};
  for (const auto& c : cases) {
    const SnapshotRead read = ReadSnapshot(c.bytes, c.name);
    EXPECT_FALSE(read.ok) << c.what;
    // A refusal must also give its reason.
    EXPECT_FALSE(read.error.empty()) << c.what;
  }
}

#ifndef _WIN32
// A file's bytes that end where the process may read no further: libspectrum, which reads a
// .z80's header whatever the length it is given, must find nothing there to fault on.
TEST(SnapshotReader, ReadsNoByteBeyondTheFile) {
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  void* map = ::mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(map, MAP_FAILED);
  std::uint8_t* const end = static_cast<std::uint8_t*>(map) + page;
  // Protection works on whole pages, hence two of them: the first holds the data, and any access
  // to the second raises a fault that ends the test.
  ASSERT_EQ(::mprotect(end, page, PROT_NONE), 0);
  const std::uint8_t bytes[] = {0x45, 0, 0, 0, 0, 0, 0, 0};  // libspectrum takes them for a .z80
  // The bytes sit flush against the protected page. With 4096-byte pages they fill offsets 4088 to
  // 4095, so reading a ninth byte faults, where in an ordinary buffer it might go unnoticed.
  std::memcpy(end - sizeof bytes, bytes, sizeof bytes);
  const SnapshotRead read = ReadSnapshot({end - sizeof bytes, sizeof bytes}, "in");
  EXPECT_FALSE(read.ok);
  // The message must name the header, so that a refusal for some unrelated reason does not pass.
  EXPECT_NE(read.error.find("header"), std::string::npos) << read.error;
  ::munmap(map, 2 * page);
}
#endif

}  // namespace
}  // namespace kestrune::snapshot
