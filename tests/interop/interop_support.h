// Helpers of the interop tests: a scratch folder per test, running the real kestrune binary in
// it (with the runner of every end-to-end test), scripts with the CR LF line ends the tool reads,
// and small Z80 programs that drive the AY chip, so that a test knows which tone its file must
// sound.
#ifndef KESTRUNE_TESTS_INTEROP_INTEROP_SUPPORT_H_
#define KESTRUNE_TESTS_INTEROP_INTEROP_SUPPORT_H_

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "support/run_program.h"

namespace kestrune::interop {

using Bytes = std::vector<std::uint8_t>;

// Paths fixed when the tests are built.
std::filesystem::path KestruneBinary();
std::filesystem::path KestruneCheckBinary();
std::filesystem::path ExamplesDir();
// The assembler's path, or empty when it was not found.
std::string AssemblerPath(std::string_view name);

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class ScratchDir {
 public:
  ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  ~ScratchDir();
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

Bytes ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const Bytes& bytes);
void WriteText(const std::filesystem::path& path, std::string_view text);

// The lines joined into a script: every line ends with CR LF.
std::string ScriptText(const std::vector<std::string>& lines);

using testing::ProgramRun;
using testing::RunProgram;

// Runs kestrune on the script `scriptName` inside `dir`, as a user does from that folder.
ProgramRun RunKestrune(const std::filesystem::path& dir, std::string_view scriptName);

// Machine code for the Z80, written one instruction at a time. Every program ends with RET, the
// last byte, so that the same block can serve as init and (at its last byte) as interrupt routine.
class Z80Program {
 public:
  // JP to the instruction after it, an absolute address: the program only goes on as written
  // when it was loaded at `origin`, the address of this instruction.
  Z80Program& JumpToNext(int origin);
  // OUT to AY register `reg` the byte `value`.
  Z80Program& SetAyRegister(int reg, int value);
  // OUT to AY register `reg` the contents of the CPU register H or L as init receives it.
  Z80Program& SetAyRegisterFromH(int reg);
  Z80Program& SetAyRegisterFromL(int reg);
  // RET; the program is complete.
  Bytes Finish();

 private:
  void SelectAyRegister(int reg);
  Bytes code_;
};

// A program that sounds a steady tone of `period` on channel A.
Bytes ToneProgram(int period);
// The same, but working only when loaded at `origin`: it starts with an absolute jump.
Bytes ToneProgramAt(int origin, int period);
// A program that sounds channel A with the tone period H * 256 + L, where H and L hold the
// song's hireg and loreg when init is called.
Bytes RegisterToneProgram();

}  // namespace kestrune::interop

#endif  // KESTRUNE_TESTS_INTEROP_INTEROP_SUPPORT_H_
