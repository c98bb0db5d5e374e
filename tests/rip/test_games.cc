#include "test_games.h"

#include <cstring>
#include <stdexcept>

#include "z80_emitter.h"

namespace kestrune::testing {

namespace {

constexpr std::uint16_t kMain = 0x8000;
constexpr std::uint16_t kHandler = 0x8100;
constexpr std::uint16_t kSfx = 0x8200;
constexpr std::uint16_t kTwoBankPlay = 0xA000;
constexpr std::uint16_t kStack = 0xBF00;
constexpr std::uint8_t kVectorPage = 0x90;
constexpr std::uint16_t kSysvars = 0x5C3A;
// kLongSong: the loops of the first note table before the second, and where the second lies
// (further from the music than a block's gap).
constexpr unsigned kLongLoops = kSecondTableFrame / 8;
constexpr std::uint16_t kSecondTableOffset = 0x600;

// Writes register `reg` from D and the value in A: LD D,reg; OUT (C),D; LD B,#BF; OUT (C),A;
// LD B,#FF (BC holds #FFFD).
void AyWrite(Z80Emitter& z, unsigned reg) {
  z.Op({0x16, reg, 0xED, 0x51, 0x06, 0xBF, 0xED, 0x79, 0x06, 0xFF});
}

// The music: a note pointer walking a table of eight tone periods that ends with 0, each frame's
// note into register 0, and a volume into register 8 (15, or the byte at IY+0 for kNeedsIy).
// With `longSong` the table plays kLongLoops times, then a second table far from it once.
Z80Emitter Music(std::uint16_t at, bool viaIy, bool longSong = false) {
  Z80Emitter z(at);
  z.Label("play");
  z.OpWord({0x2A}, "pos");  // LD HL,(pos)
  z.Op({0x7E, 0xB7});       // LD A,(HL); OR A
  z.Jr(0x20, "ok");         // JR NZ,ok
  if (longSong) {
    z.OpWord({0x21}, "loops").Op({0x34, 0x7E, 0xFE, kLongLoops});  // LD HL,loops; INC (HL);
                                                                   // LD A,(HL); CP kLongLoops
    z.OpWord({0x21}, "notes").Jr(0x38, "restart");                 // LD HL,notes; JR C,restart
    z.Jr(0x20, "back");                                  // JR NZ,back: the second table is over
    z.OpWord({0x21}, "second").Jr(0x18, "restart");      // LD HL,second; JR restart
    z.Label("back").Op({0xAF}).OpWord({0x32}, "loops");  // XOR A; LD (loops),A
  }
  z.OpWord({0x21}, "notes");                       // LD HL,notes
  z.Label("restart").Op({0x7E});                   // LD A,(HL)
  z.Label("ok").Op({0x23}).OpWord({0x22}, "pos");  // INC HL; LD (pos),HL
  z.Op({0x01, 0xFD, 0xFF});                        // LD BC,#FFFD
  AyWrite(z, 0);
  if (viaIy) {
    z.Op({0xFD, 0x7E, 0x00});  // LD A,(IY+0)
  } else {
    z.Op({0x3E, 0x0F});  // LD A,15
  }
  AyWrite(z, 8);
  z.Op({0x3E, 0x3E});  // LD A,#3E: tone A only
  AyWrite(z, 7);
  z.Op({0xC9});
  z.Label("init").OpWord({0x21}, "notes");               // LD HL,notes
  z.Op({0x5F, 0x16, 0x00, 0x19}).OpWord({0x22}, "pos");  // LD E,A; LD D,0; ADD HL,DE; LD (pos),HL
  z.Op({0xC9});
  z.Label("pos").Word("notes");
  z.Label("notes").Op({10, 20, 30, 40, 50, 60, 70, 80, 0});
  if (longSong) {
    z.Label("loops").Op({0});
    while (z.Here() < at + kSecondTableOffset) z.Op({0});
    z.Label("second").Op({90, 100, 110, 120, 0});
  }
  return z;
}

// A music whose data lies in banks 3 and 4 at #C000, paged in turn within each call.
Z80Emitter TwoBankMusic() {
  Z80Emitter z(kTwoBankPlay);
  z.Label("play");
  z.Op({0x01, 0xFD, 0x7F, 0x3E, 0x13, 0xED, 0x79});  // LD BC,#7FFD; LD A,#13; OUT (C),A
  z.Op({0x3A, 0x00, 0xC0, 0x5F});                    // LD A,(#C000); LD E,A
  z.Op({0x3E, 0x14, 0xED, 0x79});                    // LD A,#14; OUT (C),A
  z.Op({0x3A, 0x00, 0xC0, 0x83});                    // LD A,(#C000); ADD A,E
  z.Op({0x01, 0xFD, 0xFF});
  AyWrite(z, 0);
  z.Op({0xC9});
  z.Label("pos").Op({0, 0});
  return z;
}

struct Memory {
  std::vector<std::vector<std::uint8_t>> banks =
      std::vector<std::vector<std::uint8_t>>(8, std::vector<std::uint8_t>(16384, 0));
  int pagedAtC000 = 0;
  void Put(int bank, std::uint16_t address, const std::vector<std::uint8_t>& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) banks[bank][(address + i) & 0x3FFF] = bytes[i];
  }
  // An address outside #C000-#FFFF: the bank the 48K and 128K machines keep there.
  void PutFixed(std::uint16_t address, const std::vector<std::uint8_t>& bytes) {
    const int bank = address < 0x8000 ? 5 : address < 0xC000 ? 2 : pagedAtC000;
    Put(bank, address, bytes);
  }
};

}  // namespace

TestGame MakeTestGame(const GameOptions& options, libspectrum_id_t type, bool compress) {
  TestGame game;
  Memory memory;
  const bool in128 = options.machine128 || options.kind == GameKind::kTwoBanks;
  const bool music128 = in128 && options.kind != GameKind::kTwoBanks;
  const std::uint16_t musicAt = music128 ? 0xC000 : 0xA000;

  Z80Emitter music =
      options.kind == GameKind::kTwoBanks
          ? TwoBankMusic()
          : Music(musicAt, options.kind == GameKind::kNeedsIy, options.kind == GameKind::kLongSong);
  if (options.kind == GameKind::kSilent) {
    music = Z80Emitter(musicAt);
    music.Label("play").OpWord({0x2A}, "pos").Op({0x23}).OpWord({0x22}, "pos").Op({0xC9});
    music.Label("pos").Op({0, 0});
  }
  game.play = music.Address("play");
  game.notePointer = music.Address("pos");
  if (options.kind == GameKind::kLongSong) game.secondTable = music.Address("second");
  if (options.kind != GameKind::kTwoBanks && options.kind != GameKind::kSilent) {
    game.songInit = music.Address("init");
  }
  if (music128) {
    memory.Put(4, musicAt, music.Finish());
    // What bank 0 holds at the music's address: a routine that writes other notes, so that a
    // rip from the wrong bank cannot pass.
    Z80Emitter other = Music(musicAt, false);
    std::vector<std::uint8_t> otherBytes = other.Finish();
    for (std::uint8_t& b : otherBytes) b = b == 10 ? 11 : b;
    memory.Put(0, musicAt, otherBytes);
  } else {
    memory.PutFixed(musicAt, music.Finish());
  }
  if (options.kind == GameKind::kTwoBanks) {
    memory.Put(3, 0xC000, {0x21});
    memory.Put(4, 0xC000, {0x12});
  }

  Z80Emitter main(kMain);
  main.Label("main");
  main.Op({0x21, 0x00, 0x40, 0x34});        // LD HL,#4000; INC (HL): draw
  main.Op({0x01, 0xFE, 0xFE, 0xED, 0x78});  // LD BC,#FEFE; IN A,(C): the keyboard
  if (options.callsRom) {
    if (main.Here() != kRomCall) throw std::logic_error("the ROM call moved");
    main.Op({0xCD, 0x8E, 0x02});  // CALL #028E, the ROM's keyboard scan
  }
  if (options.kind == GameKind::kWritesPlayer) {
    // Every 16th frame a sound effect starts the music's notes again from the fifth.
    main.OpWord({0x21}, "tick")
        .Op({0x34, 0x7E, 0xE6, 0x0F});  // LD HL,tick; INC (HL); LD A,(HL); AND 15
    main.Jr(0x20, "quiet");
    const std::uint16_t fifth = static_cast<std::uint16_t>(game.notePointer + 2 + 4);
    main.Op({0x21, fifth & 0xFFu, static_cast<unsigned>(fifth >> 8)});  // LD HL,notes+4
    game.mainLoopWrite = main.Here();
    main.Op({0x22, game.notePointer & 0xFFu, static_cast<unsigned>(game.notePointer >> 8)});
    main.Label("quiet");
  }
  if (options.kind == GameKind::kAySoundEffect) {
    main.OpWord({0x21}, "tick")
        .Op({0x34, 0x7E, 0xE6, 0x0F});  // LD HL,tick; INC (HL); LD A,(HL); AND 15
    main.Jr(0x20, "quiet");
    main.Op({0x01, 0xFD, 0xFF, 0x16, 0x09, 0xED, 0x51, 0x06, 0xBF});  // select register 9
    game.mainLoopWrite = main.Here();
    main.Op({0xED, 0x79});  // OUT (C),A: volume 0 on channel B
    main.Label("quiet");
  }
  if (options.kind == GameKind::kRewritesPlayer) {
    const unsigned low = game.notePointer & 0xFFu;
    const unsigned high = static_cast<unsigned>(game.notePointer >> 8);
    main.Op({0x2A, low, high});  // LD HL,(pos)
    game.mainLoopWrite = main.Here();
    main.Op({0x22, low, high});  // LD (pos),HL
  }
  if (options.kind == GameKind::kBeeper) {
    main.Op({0x06, 0x40}).Label("tone");                                   // LD B,64
    main.Op({0x3E, 0x10, 0xD3, 0xFE, 0xAF, 0xD3, 0xFE}).Jr(0x10, "tone");  // OUT (#FE) twice; DJNZ
  }
  main.Op({0x76});  // HALT
  if (options.kind == GameKind::kInlineHandler) {
    game.play = kHandler;
    game.playCall = main.Here();  // where the interrupt finds the main loop: in its HALT
  }
  if (options.kind == GameKind::kHaltLoop) {
    game.playCall = main.Here();
    main.Op({0xCD, game.play & 0xFFu, static_cast<unsigned>(game.play >> 8)});
  }
  main.Jr(0x18, "main");
  main.Label("tick").Op({0});
  memory.PutFixed(kMain, main.Finish());

  Z80Emitter handler(kHandler);
  handler.Op({0xF5, 0xC5, 0xD5, 0xE5});  // PUSH AF, BC, DE, HL
  const unsigned playLow = game.play & 0xFFu;
  const unsigned playHigh = static_cast<unsigned>(game.play >> 8);
  if (music128) handler.Op({0x01, 0xFD, 0x7F, 0x3E, 0x14, 0xED, 0x79});  // bank 4 in
  if (options.kind == GameKind::kQuarterRate) {
    handler.OpWord({0x21}, "tick").Op({0x34, 0xCB, 0x46});  // LD HL,tick; INC (HL); BIT 0,(HL)
    game.playCall = handler.Here();
    handler.Op({0xCC, playLow, playHigh});  // CALL Z,play
  } else if (options.kind == GameKind::kInlineHandler) {
    handler.OpWord({0x21}, "tick").Op({0x34, 0x7E});  // LD HL,tick; INC (HL); LD A,(HL)
    handler.Op({0x01, 0xFD, 0xFF});
    AyWrite(handler, 0);
    handler.Op({0x3E, 0x0F});
    AyWrite(handler, 8);
  } else if (options.kind != GameKind::kHaltLoop && options.kind != GameKind::kBeeper) {
    game.playCall = handler.Here();
    handler.Op({0xCD, playLow, playHigh});
    if (options.kind == GameKind::kTwice) handler.Op({0xCD, playLow, playHigh});
  }
  if (music128) handler.Op({0x01, 0xFD, 0x7F, 0x3E, 0x10, 0xED, 0x79});  // bank 0 back
  handler.Op({0xCD, kSfx & 0xFF, kSfx >> 8});                            // CALL sfx
  handler.Op({0xE1, 0xD1, 0xC1, 0xF1, 0xFB, 0xED, 0x4D});                // POP ...; EI; RETI
  handler.Label("tick").Op({0});
  memory.PutFixed(kHandler, handler.Finish());
  // The sound effects: none is asked for (its flag stays 0).
  memory.PutFixed(kSfx, {0x3A, (kSfx + 8) & 0xFF, (kSfx + 8) >> 8, 0xB7, 0xC8, 0xC9, 0, 0, 0});
  memory.PutFixed(static_cast<std::uint16_t>(kVectorPage << 8 | 0xFF),
                  {kHandler & 0xFF, kHandler >> 8});
  memory.PutFixed(kSysvars, {12});  // the volume the IY music reads

  libspectrum_snap* snap = libspectrum_snap_alloc();
  libspectrum_snap_set_machine(snap, in128 ? LIBSPECTRUM_MACHINE_128 : LIBSPECTRUM_MACHINE_48);
  libspectrum_snap_set_pc(snap, kMain);
  libspectrum_snap_set_sp(snap, kStack);
  libspectrum_snap_set_iy(snap, kSysvars);
  libspectrum_snap_set_i(snap, kVectorPage);
  libspectrum_snap_set_im(snap, options.kind == GameKind::kHaltLoop ? 1 : 2);
  libspectrum_snap_set_iff1(snap, 1);
  libspectrum_snap_set_iff2(snap, 1);
  libspectrum_snap_set_tstates(snap, 1000);
  if (in128) libspectrum_snap_set_out_128_memoryport(snap, 0x10);
  if (!in128 && options.ay48) libspectrum_snap_set_melodik_active(snap, 1);
  libspectrum_snap_set_ay_registers(snap, 7, 0x3F);
  const int pages[] = {0, 1, 2, 3, 4, 5, 6, 7};
  for (int page : pages) {
    if (!in128 && page != 0 && page != 2 && page != 5) continue;
    auto* bytes = static_cast<libspectrum_byte*>(libspectrum_malloc(16384));
    std::memcpy(bytes, memory.banks[static_cast<std::size_t>(page)].data(), 16384);
    libspectrum_snap_set_pages(snap, page, bytes);
  }
  libspectrum_byte* buffer = nullptr;
  std::size_t length = 0;
  int outFlags = 0;
  const int inFlags = compress ? 0 : LIBSPECTRUM_FLAG_SNAPSHOT_NO_COMPRESSION;
  const libspectrum_error error =
      libspectrum_snap_write(&buffer, &length, &outFlags, snap, type, nullptr, inFlags);
  libspectrum_snap_free(snap);
  if (error != LIBSPECTRUM_ERROR_NONE) throw std::runtime_error("libspectrum_snap_write failed");
  game.snapshot.assign(buffer, buffer + length);
  libspectrum_free(buffer);
  return game;
}

namespace {

// The 30 bytes every .z80 file starts with; a PC of 0 there says that more header follows.
std::vector<std::uint8_t> Z80Header(const snapshot::Snapshot& snap, bool version1) {
  const snapshot::Registers& r = snap.registers;
  auto low = [](std::uint16_t v) { return static_cast<std::uint8_t>(v); };
  auto high = [](std::uint16_t v) { return static_cast<std::uint8_t>(v >> 8); };
  std::vector<std::uint8_t> file = {
      high(r[0]),
      low(r[0]),
      low(r[1]),
      high(r[1]),
      low(r[3]),
      high(r[3]),
      version1 ? low(r[10]) : std::uint8_t{0},
      version1 ? high(r[10]) : std::uint8_t{0},
      low(r[11]),
      high(r[11]),
      low(r[12]),
      low(r[13]),
      static_cast<std::uint8_t>((r[14] >> 7) | (snap.border & 7) << 1),  // not compressed
      low(r[2]),
      high(r[2]),
      low(r[5]),
      high(r[5]),
      low(r[6]),
      high(r[6]),
      low(r[7]),
      high(r[7]),
      high(r[4]),
      low(r[4]),
      low(r[9]),
      high(r[9]),
      low(r[8]),
      high(r[8]),
      static_cast<std::uint8_t>(r[16]),
      static_cast<std::uint8_t>(r[17]),
      static_cast<std::uint8_t>(r[15] & 3)};
  return file;
}

// A .z80 block's compression: a run of 5 to 255 bytes, or of 2 or more EDs, as ED ED n b; the
// byte after a single ED as it is.
std::vector<std::uint8_t> Z80Compressed(const std::vector<std::uint8_t>& bytes) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i < bytes.size();) {
    std::size_t run = 1;
    while (i + run < bytes.size() && bytes[i + run] == bytes[i] && run < 255) ++run;
    if (run >= 5 || (bytes[i] == 0xED && run >= 2)) {
      out.insert(out.end(), {0xED, 0xED, static_cast<std::uint8_t>(run), bytes[i]});
      i += run;
      continue;
    }
    out.push_back(bytes[i]);
    if (bytes[i++] == 0xED && i < bytes.size()) out.push_back(bytes[i++]);
  }
  return out;
}

}  // namespace

std::vector<std::uint8_t> MakeVersion1Z80(const snapshot::Snapshot& snap) {
  std::vector<std::uint8_t> file = Z80Header(snap, true);
  for (int bank : {5, 2, 0}) {
    const auto& bytes = snap.ram[static_cast<std::size_t>(bank)];
    file.insert(file.end(), bytes.begin(), bytes.end());
  }
  return file;
}

std::vector<std::uint8_t> MakeVersion2Z80(const snapshot::Snapshot& snap, bool plus2) {
  std::vector<std::uint8_t> file = Z80Header(snap, false);
  const std::uint16_t pc = snap.registers[10];
  file.insert(file.end(), {23, 0, static_cast<std::uint8_t>(pc), static_cast<std::uint8_t>(pc >> 8),
                           static_cast<std::uint8_t>(snap.pages128 ? 3 : 0), snap.port7ffd, 0,
                           static_cast<std::uint8_t>((snap.hasAy ? 4 : 0) | (plus2 ? 0x80 : 0)),
                           snap.aySelected});
  file.insert(file.end(), snap.ay.begin(), snap.ay.end());
  for (std::size_t bank = 0; bank < snapshot::kBankCount; ++bank) {
    if (snap.ram[bank].empty()) continue;
    // 128K banks are pages 3 to 10; a 48K machine's #4000, #8000 and #C000 are pages 8, 4 and 5.
    const int page = snap.pages128 ? static_cast<int>(bank) + 3 : bank == 5 ? 8 : bank == 2 ? 4 : 5;
    const std::vector<std::uint8_t> packed = Z80Compressed(snap.ram[bank]);
    file.insert(file.end(),
                {static_cast<std::uint8_t>(packed.size()),
                 static_cast<std::uint8_t>(packed.size() >> 8), static_cast<std::uint8_t>(page)});
    file.insert(file.end(), packed.begin(), packed.end());
  }
  return file;
}

}  // namespace kestrune::testing
