// A snapshot of a running Spectrum read into what the machine that runs it needs: the model, its
// frame length, the CPU's registers, the RAM banks, the paging ports and the sound chip.
// Read with libspectrum (.z80, .sna, .szx and the other formats it knows); the bytes are untrusted.
#ifndef KESTRUNE_SNAPSHOT_SNAPSHOT_H_
#define KESTRUNE_SNAPSHOT_SNAPSHOT_H_

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::snapshot {

enum class Model : std::uint8_t { k16, k48, k128, kPlus2, kPlus2A, kPlus3, kPentagon };

inline constexpr std::size_t kBankSize = 16384;
inline constexpr std::size_t kBankCount = 8;
// Snapshots larger than this are no snapshot of a 128K machine: refused before parsing.
inline constexpr std::size_t kMaxSnapshotBytes = 4 << 20;

// The CPU registers in libz80ex's order: AF, BC, DE, HL, AF', BC', DE', HL', IX, IY, PC, SP, I,
// R (its low 7 bits), R7 (bit 7 of R), IM, IFF1, IFF2.
using Registers = std::array<std::uint16_t, 18>;

struct Snapshot {
  Model model = Model::k48;
  std::string machineName;  // libspectrum's name of the machine, e.g. "Pentagon 128K"
  std::uint32_t frameTstates = 69888;
  bool hasAy = false;       // a 128K machine, or a 48K one with an AY interface in use
  bool pages128 = false;    // 0x7FFD pages RAM into 0xC000
  bool pagesPlus3 = false;  // and 0x1FFD selects ROMs and the all-RAM modes
  Registers registers{};
  bool halted = false;
  std::uint32_t tstates = 0;  // into the current frame
  // The RAM banks; a 48K machine has banks 5, 2 and 0 (at 0x4000, 0x8000, 0xC000), a 16K one 5.
  // A bank the machine lacks is empty.
  std::array<std::vector<std::uint8_t>, kBankCount> ram;
  std::uint8_t port7ffd = 0;
  std::uint8_t port1ffd = 0;
  std::uint8_t border = 0;  // the last byte written to port 0xFE
  std::array<std::uint8_t, 16> ay{};
  std::uint8_t aySelected = 0;
};

struct SnapshotRead {
  bool ok = false;
  Snapshot snapshot;
  std::string error;  // why it could not be read, when !ok
};

// Reads the snapshot in `bytes`; `fileName` lets libspectrum tell the format by its extension
// where the bytes alone do not. Never prints: libspectrum's messages come back in `error`.
//
// libspectrum's readers of some formats read past the end of a short or broken file (nine bytes
// named .z80 make it fault), so the bytes are read once in a child process first, whose crash
// costs only itself: a file that ends it is refused. `in_child`, when given, runs in that child
// before it reads (a fuzz target takes its own crash handlers away there).
SnapshotRead ReadSnapshot(std::span<const std::uint8_t> bytes, std::string_view fileName,
                          void (*in_child)() = nullptr);

// "48K", "128K", "Pentagon 128K", ...
std::string_view ModelName(Model model);

}  // namespace kestrune::snapshot

#endif  // KESTRUNE_SNAPSHOT_SNAPSHOT_H_
