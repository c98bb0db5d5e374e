// Snapshots of small games made in the tests: a main loop that draws on the screen and reads the
// keyboard, an IM 2 handler that saves the registers, calls the music and a sound-effect routine,
// restores them and returns; and the variants the rip must handle or refuse. Written by
// libspectrum in any format it writes.
#ifndef KESTRUNE_TESTS_RIP_TEST_GAMES_H_
#define KESTRUNE_TESTS_RIP_TEST_GAMES_H_

#include <libspectrum.h>

#include <cstdint>
#include <string>
#include <vector>

#include "snapshot/snapshot.h"

namespace kestrune::testing {

enum class GameKind {
  kInterrupt,       // IM 2 handler calls the music once a frame
  kQuarterRate,     // ... every second frame (25 Hz)
  kTwice,           // ... twice a frame
  kNeedsIy,         // the music reads its volume through IY, which only the game sets
  kHaltLoop,        // IM 1; the main loop calls the music after its HALT
  kWritesPlayer,    // the main loop restarts the music's notes every 16th frame
  kRewritesPlayer,  // the main loop writes the music's note pointer back as it is
  kTwoBanks,        // 128K: the music reads its data from banks 3 and 4 in turn
  kBeeper,          // no AY: the main loop plays the beeper
  kSilent,          // the handler calls a routine that never writes the AY
  kInlineHandler,   // the handler itself plays: a tone that rises each frame, written inline
  kAySoundEffect,   // the main loop writes the AY itself every 16th frame
  kLongSong,        // the note table 200 times (1,600 frames), then a second table far from it
};

struct GameOptions {
  GameKind kind = GameKind::kInterrupt;
  bool machine128 = false;  // 128K, the music in bank 4 paged in by the handler
  bool ay48 = true;         // a 48K machine with an AY interface (libspectrum's Melodik)
  bool callsRom = false;    // the main loop calls the ROM's keyboard scan at #028E
};

// When the music of kLongSong first reads its second table, counted from its first call.
inline constexpr std::uint32_t kSecondTableFrame = 1600;

// Where the main loop calls the ROM when GameOptions::callsRom.
inline constexpr std::uint16_t kRomCall = 0x8009;

struct TestGame {
  std::vector<std::uint8_t> snapshot;  // the file's bytes
  std::uint16_t play = 0;              // the music's play routine
  std::uint16_t playCall = 0;          // the CALL that enters it
  std::uint16_t notePointer = 0;       // the music's variable: its note pointer
  // k(Re)WritesPlayer: the instruction that writes it; kAySoundEffect: the OUT of its AY write.
  std::uint16_t mainLoopWrite = 0;
  // The music's init: song A starts at note A of the table. The game never calls it.
  std::uint16_t songInit = 0;
  // kLongSong: the second table, which the music first reads in frame kSecondTableFrame of play.
  std::uint16_t secondTable = 0;
};

// The game in the format `type` (LIBSPECTRUM_ID_SNAPSHOT_Z80, _SNA, _SZX); `compress` for the
// formats that may compress.
TestGame MakeTestGame(const GameOptions& options, libspectrum_id_t type, bool compress = true);

// The 48K machine of `snap` as a .z80 file of version 1 (a 30-byte header and the RAM,
// uncompressed), made by hand: libspectrum writes only version 3. Version 1 says nothing of an AY.
std::vector<std::uint8_t> MakeVersion1Z80(const snapshot::Snapshot& snap);

// The machine of `snap` (48K or 128K) as a .z80 file of version 2, made by hand: the 30-byte
// header with PC 0, the 23 bytes after it (PC, the machine, port #7FFD, the AY flag of a 48K
// machine, the AY's registers) and each RAM bank in a block compressed as the format does.
// Version 2 numbers the 128K machine 3 (version 3 calls 3 a 48K machine with an M.G.T.); with
// `plus2` the header's flag for a modified machine makes it a +2.
std::vector<std::uint8_t> MakeVersion2Z80(const snapshot::Snapshot& snap, bool plus2 = false);

}  // namespace kestrune::testing

#endif  // KESTRUNE_TESTS_RIP_TEST_GAMES_H_
