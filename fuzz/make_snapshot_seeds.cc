// Writes snapshots of a few machines in each format libspectrum writes into a folder, each with
// the one-byte prefix by which snapshot_fuzzer picks the file name: the starting inputs of its
// fuzz runs and of its corpus test, made afresh rather than kept as binaries.
// Usage: make_snapshot_seeds OUT_FOLDER
#include <libspectrum.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_snapshot_seeds OUT_FOLDER\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::filesystem::create_directories(out);
  libspectrum_init();
  const struct {
    libspectrum_id_t type;
    char prefix;  // the name snapshot_fuzzer gives: 0 .z80, 1 .sna, 2 .szx
    const char* name;
  } formats[] = {{LIBSPECTRUM_ID_SNAPSHOT_Z80, 0, "z80"},
                 {LIBSPECTRUM_ID_SNAPSHOT_SNA, 1, "sna"},
                 {LIBSPECTRUM_ID_SNAPSHOT_SZX, 2, "szx"}};
  const libspectrum_machine machines[] = {LIBSPECTRUM_MACHINE_48, LIBSPECTRUM_MACHINE_128,
                                          LIBSPECTRUM_MACHINE_PLUS3, LIBSPECTRUM_MACHINE_PENT};
  int written = 0;
  for (const auto& format : formats) {
    for (const libspectrum_machine machine : machines) {
      libspectrum_snap* snap = libspectrum_snap_alloc();
      libspectrum_snap_set_machine(snap, machine);
      libspectrum_snap_set_pc(snap, 0x8000);
      libspectrum_snap_set_sp(snap, 0xBF00);
      libspectrum_snap_set_im(snap, 2);
      libspectrum_snap_set_i(snap, 0x90);
      libspectrum_snap_set_iff1(snap, 1);
      libspectrum_snap_set_out_128_memoryport(snap, 0x13);
      for (int page = 0; page < 8; ++page) {
        auto* bytes = static_cast<libspectrum_byte*>(libspectrum_malloc(16384));
        // A loop that writes the AY: LD BC,#FFFD; OUT (C),A; INC A; JR -5; and the IM 2 vector.
        std::memset(bytes, page, 16384);
        const unsigned char code[] = {0x01, 0xFD, 0xFF, 0xED, 0x79, 0x3C, 0x18, 0xFA};
        std::memcpy(bytes, code, sizeof code);
        libspectrum_snap_set_pages(snap, page, bytes);
      }
      libspectrum_byte* buffer = nullptr;
      std::size_t length = 0;
      int flags = 0;
      if (libspectrum_snap_write(&buffer, &length, &flags, snap, format.type, nullptr, 0) ==
          LIBSPECTRUM_ERROR_NONE) {
        std::ofstream file(out / (std::string(format.name) + "-" +
                                  libspectrum_machine_name(machine)),
                           std::ios::binary);
        file.put(format.prefix);
        file.write(reinterpret_cast<const char*>(buffer), static_cast<std::streamsize>(length));
        written += file.good() ? 1 : 0;
        libspectrum_free(buffer);
      }
      libspectrum_snap_free(snap);
    }
  }
  if (written == 0) {
    std::fprintf(stderr, "make_snapshot_seeds: no snapshot written\n");
    return 1;
  }
  return 0;
}
