/*
 * Gives the interop tests their surroundings: a temporary folder, files in it, a run of kestrune
 * there and Z80 code for a known tone. Failures to make the folder or to open and write files
 * throw std::system_error instead of recording a test failure. The tone programs are put together
 * by Z80Program, which appends bytes in the order of the calls, so that order is also the order of
 * execution.
 */
#include "interop_support.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace kestrune::interop {

namespace {

// OUT (C) takes the high half of the port from B and the low half from C. Both ports end in 0xFD,
// so going from select to write changes B alone.
constexpr int kAySelectHigh = 0xFF;  // port 0xFFFD selects a register
constexpr int kAyDataHigh = 0xBF;    // port 0xBFFD writes it
constexpr int kAyPortLow = 0xFD;
constexpr int kMixerReg = 7;
// A set bit in the mixer switches a source off. 0x3E is 111110 in binary: only bit 0, the tone of
// channel A, is on.
constexpr int kMixerToneAOnly = 0x3E;
constexpr int kVolumeAReg = 8;
constexpr int kFullVolume = 15;

// The reason is errno as it stands at this call.
[[noreturn]] void Fail(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

}  // namespace

std::filesystem::path KestruneBinary() { return KESTRUNE_BINARY; }
std::filesystem::path KestruneCheckBinary() { return KESTRUNE_CHECK_BINARY; }
std::filesystem::path ExamplesDir() { return KESTRUNE_EXAMPLES_DIR; }

std::string AssemblerPath(std::string_view name) {
  if (name == "pasmo") return KESTRUNE_PASMO;
  if (name == "z80asm") return KESTRUNE_Z80ASM;
  return {};
}

ScratchDir::ScratchDir() : path_(testing::MakeTemporaryFolder("kestrune-interop-")) {
  if (path_.empty()) Fail("a scratch folder");
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  // The overload with an error code does not throw when removal fails; an exception leaving a
  // destructor would end the whole test program.
  std::filesystem::remove_all(path_, ignored);
}

Bytes ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail("open " + path.string());
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // Closing writes out what is still buffered, so the check after it also sees a failure of that
  // last write.
  out.close();
  if (!out) Fail("write " + path.string());
}

void WriteText(const std::filesystem::path& path, std::string_view text) {
  WriteBytes(path, Bytes(text.begin(), text.end()));
}

std::string ScriptText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

ProgramRun RunKestrune(const std::filesystem::path& dir, std::string_view scriptName) {
  return RunProgram(KestruneBinary().string(), {std::string(scriptName)}, dir);
}

// Leaves BC at 0xBFFD, ready for the OUT of the value, and overwrites A. H and L stay untouched.
void Z80Program::SelectAyRegister(int reg) {
  code_.insert(code_.end(), {0x01, kAyPortLow, kAySelectHigh});       // LD BC,0xFFFD
  code_.insert(code_.end(), {0x3E, static_cast<std::uint8_t>(reg)});  // LD A,reg
  code_.insert(code_.end(), {0xED, 0x79});                            // OUT (C),A
  code_.insert(code_.end(), {0x06, kAyDataHigh});                     // LD B,0xBF
}

Z80Program& Z80Program::JumpToNext(int origin) {
  // JP takes three bytes, its target low byte first: origin 0xC000 gives C3 03 C0. Loaded at
  // 0xC100, the program would still jump to 0xC003.
  const int next = origin + 3;
  code_.insert(code_.end(), {0xC3, static_cast<std::uint8_t>(next & 0xFF),
                             static_cast<std::uint8_t>(next >> 8)});  // JP next
  return *this;
}

Z80Program& Z80Program::SetAyRegister(int reg, int value) {
  SelectAyRegister(reg);
  code_.insert(code_.end(), {0x3E, static_cast<std::uint8_t>(value)});  // LD A,value
  code_.insert(code_.end(), {0xED, 0x79});                              // OUT (C),A
  return *this;
}

Z80Program& Z80Program::SetAyRegisterFromH(int reg) {
  SelectAyRegister(reg);
  code_.insert(code_.end(), {0xED, 0x61});  // OUT (C),H
  return *this;
}

Z80Program& Z80Program::SetAyRegisterFromL(int reg) {
  SelectAyRegister(reg);
  code_.insert(code_.end(), {0xED, 0x69});  // OUT (C),L
  return *this;
}

Bytes Z80Program::Finish() {
  code_.push_back(0xC9);  // RET
  return code_;
}

// A negative origin means no leading jump, so this code runs at any address.
Bytes ToneProgram(int period) { return ToneProgramAt(-1, period); }

Bytes ToneProgramAt(int origin, int period) {
  Z80Program program;
  if (origin >= 0) program.JumpToNext(origin);
  // The period has 12 bits over two registers: 300 is 0x12C, so register 0 gets 0x2C and register
  // 1 gets 0x01. Higher bits are dropped.
  return program.SetAyRegister(0, period & 0xFF)
      .SetAyRegister(1, (period >> 8) & 0x0F)
      .SetAyRegister(kMixerReg, kMixerToneAOnly)
      .SetAyRegister(kVolumeAReg, kFullVolume)
      .Finish();
}

Bytes RegisterToneProgram() {
  // H and L first: the other instructions change only A, B and C.
  return Z80Program()
      .SetAyRegisterFromL(0)
      .SetAyRegisterFromH(1)
      .SetAyRegister(kMixerReg, kMixerToneAOnly)
      .SetAyRegister(kVolumeAReg, kFullVolume)
      .Finish();
}

}  // namespace kestrune::interop
