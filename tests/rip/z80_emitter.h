// Z80 code for the test games, written as bytes with labels: a forward or backward reference to a
// label (absolute or relative) is filled in when the code is finished.
#ifndef KESTRUNE_TESTS_RIP_Z80_EMITTER_H_
#define KESTRUNE_TESTS_RIP_Z80_EMITTER_H_

#include <cstdint>
#include <initializer_list>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace kestrune::testing {

class Z80Emitter {
 public:
  explicit Z80Emitter(std::uint16_t origin) : origin_(origin) {}

  Z80Emitter& Op(std::initializer_list<unsigned> bytes) {
    for (unsigned b : bytes) bytes_.push_back(static_cast<std::uint8_t>(b));
    return *this;
  }
  // The bytes, then the address of `label` as a little-endian word.
  Z80Emitter& OpWord(std::initializer_list<unsigned> bytes, const std::string& label) {
    Op(bytes);
    words_.push_back({bytes_.size(), label});
    return Op({0, 0});
  }
  // A relative jump (JR, JR cc, DJNZ: `opcode`) to `label`.
  Z80Emitter& Jr(unsigned opcode, const std::string& label) {
    Op({opcode});
    relatives_.push_back({bytes_.size(), label});
    return Op({0});
  }
  Z80Emitter& Label(const std::string& name) {
    labels_[name] = Here();
    return *this;
  }
  Z80Emitter& Word(const std::string& label) {
    words_.push_back({bytes_.size(), label});
    return Op({0, 0});
  }
  std::uint16_t Here() const { return static_cast<std::uint16_t>(origin_ + bytes_.size()); }
  std::uint16_t Address(const std::string& label) const { return labels_.at(label); }
  std::uint16_t origin() const { return origin_; }

  std::vector<std::uint8_t> Finish() const {
    std::vector<std::uint8_t> out = bytes_;
    for (const auto& [at, label] : words_) {
      const std::uint16_t address = labels_.at(label);
      out[at] = static_cast<std::uint8_t>(address);
      out[at + 1] = static_cast<std::uint8_t>(address >> 8);
    }
    for (const auto& [at, label] : relatives_) {
      const int offset = labels_.at(label) - (origin_ + static_cast<int>(at) + 1);
      if (offset < -128 || offset > 127) throw std::logic_error("JR out of reach: " + label);
      out[at] = static_cast<std::uint8_t>(offset);
    }
    return out;
  }

 private:
  std::uint16_t origin_;
  std::vector<std::uint8_t> bytes_;
  std::map<std::string, std::uint16_t> labels_;
  std::vector<std::pair<std::size_t, std::string>> words_;
  std::vector<std::pair<std::size_t, std::string>> relatives_;
};

}  // namespace kestrune::testing

#endif  // KESTRUNE_TESTS_RIP_Z80_EMITTER_H_
