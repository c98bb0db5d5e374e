#include "rip/stub_code.h"

namespace kestrune::rip {

namespace {

constexpr int kSoundRegisters = 14;  // 14 and 15 are the chip's I/O ports

unsigned Low(std::uint16_t value) { return value & 0xFFu; }
unsigned High(std::uint16_t value) { return static_cast<unsigned>(value) >> 8; }

class Emitter {
 public:
  explicit Emitter(std::uint16_t at) : at_(at) {}
  void Byte(unsigned value) { bytes_.push_back(static_cast<char>(value & 0xFF)); }
  void Bytes(std::initializer_list<unsigned> values) {
    for (unsigned value : values) Byte(value);
  }
  void Word(unsigned value) {
    Byte(value);
    Byte(value >> 8);
  }
  std::uint16_t Here() const { return static_cast<std::uint16_t>(at_ + bytes_.size()); }
  std::size_t Offset() const { return bytes_.size(); }
  void PatchWord(std::size_t offset, unsigned value) {
    bytes_[offset] = static_cast<char>(value & 0xFF);
    bytes_[offset + 1] = static_cast<char>((value >> 8) & 0xFF);
  }
  void PatchByte(std::size_t offset, unsigned value) {
    bytes_[offset] = static_cast<char>(value & 0xFF);
  }
  std::string Take() { return std::move(bytes_); }

 private:
  std::uint16_t at_;
  std::string bytes_;
};

void SetPairs(Emitter& out, const std::vector<SetRegister>& registers, std::size_t base) {
  // AF first, through HL and the stack, before HL gets its own value.
  for (const SetRegister& r : registers) {
    if (r.index == base) out.Bytes({0x21, Low(r.value), High(r.value), 0xE5, 0xF1});
  }
  static constexpr unsigned kLoad[] = {0, 0x01, 0x11, 0x21};
  for (const SetRegister& r : registers) {
    if (r.index > base && r.index < base + 4) {
      out.Bytes({kLoad[r.index - base], Low(r.value), High(r.value)});
    }
  }
}

}  // namespace

const char* RegisterName(std::size_t index) {
  static constexpr const char* kNames[] = {"AF",  "BC",  "DE",  "HL", "AF'",
                                           "BC'", "DE'", "HL'", "IX", "IY"};
  return index < 10 ? kNames[index] : "?";
}

Stub MakeStub(const StubRequest& request, std::uint16_t at) {
  Emitter out(at);
  Stub stub;
  const std::uint32_t songs = request.songInit ? request.songs : 1;
  std::vector<std::size_t> jumps;
  for (std::uint32_t song = 0; request.songInit && song < songs; ++song) {
    stub.inits.push_back(out.Here());
    out.Bytes({0x3E, song, 0x18, 0});  // LD A,song; JR common
    jumps.push_back(out.Offset() - 1);
  }
  if (!request.songInit) stub.inits.push_back(out.Here());
  for (const std::size_t jump : jumps) out.PatchByte(jump, out.Offset() - (jump + 1));
  if (request.songInit) out.Byte(0xF5);  // PUSH AF: the song's number
  out.Bytes({0x01, 0xFD, 0xFF});         // LD BC,#FFFD
  for (int reg = 0; reg < kSoundRegisters; ++reg) {
    out.Bytes({0x3E, static_cast<unsigned>(reg), 0xED, 0x79});  // LD A,reg; OUT (C),A
    out.Bytes({0x06, 0xBF, 0x3E, request.ay[static_cast<std::size_t>(reg)], 0xED, 0x79});
    out.Bytes({0x06, 0xFF});  // LD B,#BF; LD A,value; OUT (C),A; LD B,#FF
  }
  out.Bytes({0x3E, request.aySelected, 0xED, 0x79});  // select the register as it was
  if (request.songInit) {
    out.Bytes({0xF1, 0xC3, Low(*request.songInit), High(*request.songInit)});  // POP AF; JP init
  } else {
    out.Byte(0xC9);
  }

  stub.interrupt = out.Here();
  out.Byte(0x2A);  // LD HL,(pointer): this frame's entry of the table
  const std::size_t pointerUse = out.Offset();
  out.Word(0);
  out.Bytes({0x7E, 0x3C, 0x20, 0x05});  // LD A,(HL); INC A; JR NZ,have
  out.Byte(0x21);                       // LD HL,table: past its end, start over
  const std::size_t tableUse = out.Offset();
  out.Word(0);
  out.Bytes({0x7E, 0x3C});  // LD A,(HL); INC A
  out.Byte(0x23);           // have: INC HL
  out.Byte(0x22);           // LD (pointer),HL
  const std::size_t pointerStore = out.Offset();
  out.Word(0);
  out.Bytes({0x3D, 0xC8});  // DEC A; RET Z
  const std::size_t loop = out.Offset();
  out.Byte(0xF5);  // PUSH AF
  bool alternates = false;
  for (const SetRegister& r : request.registers)
    alternates = alternates || (r.index >= 4 && r.index < 8);
  if (alternates) {
    out.Bytes({0x08, 0xD9});  // EX AF,AF'; EXX
    SetPairs(out, request.registers, 4);
    out.Bytes({0x08, 0xD9});
  }
  SetPairs(out, request.registers, 0);
  for (const SetRegister& r : request.registers) {
    if (r.index == 8) out.Bytes({0xDD, 0x21, Low(r.value), High(r.value)});
    if (r.index == 9) out.Bytes({0xFD, 0x21, Low(r.value), High(r.value)});
  }
  out.Byte(0xCD);  // CALL play
  out.Word(request.play);
  out.Bytes({0xF1, 0x3D, 0x20});  // POP AF; DEC A; JR NZ,loop
  out.Byte(static_cast<unsigned>(loop - (out.Offset() + 1)) & 0xFF);
  out.Byte(0xC9);  // RET
  const std::uint16_t pointer = out.Here();
  const std::uint16_t table = static_cast<std::uint16_t>(pointer + 2);
  out.Word(table);
  for (std::uint8_t calls : request.callsPerFrame) out.Byte(calls);
  out.Byte(0xFF);
  out.PatchWord(pointerUse, pointer);
  out.PatchWord(pointerStore, pointer);
  out.PatchWord(tableUse, table);
  stub.bytes = out.Take();
  return stub;
}

}  // namespace kestrune::rip
