// A record of the file described once, as the list of its fields in file order: the encoder,
// the decoder, the record's size and every field's offset all come from that one list, so none
// of them can drift from the others.
#ifndef KESTRUNE_FORMAT_RECORD_LAYOUT_H_
#define KESTRUNE_FORMAT_RECORD_LAYOUT_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "format/coding.h"

namespace kestrune {

// The class and field type of a pointer to a data member.
template <typename MemberPointer>
struct MemberTraits;
template <typename Class, typename Field>
struct MemberTraits<Field Class::*> {
  using ClassType = Class;
  using FieldType = Field;
};

// How one field type is stored: a byte as it is, a 16-bit number big-endian, a tag as its
// characters.
template <typename Field>
struct FieldCodec;

template <>
struct FieldCodec<std::uint8_t> {
  static constexpr std::size_t kWidth = 1;
  static void Encode(std::uint8_t value, char* out) { out[0] = static_cast<char>(value); }
  static std::uint8_t Decode(const char* in) { return static_cast<unsigned char>(in[0]); }
};

template <>
struct FieldCodec<std::uint16_t> {
  static constexpr std::size_t kWidth = 2;
  static void Encode(std::uint16_t value, char* out) { EncodeBigEndian16(out, value); }
  static std::uint16_t Decode(const char* in) { return DecodeBigEndian16(in); }
};

template <std::size_t kLength>
struct FieldCodec<std::array<char, kLength>> {
  static constexpr std::size_t kWidth = kLength;
  static void Encode(const std::array<char, kLength>& value, char* out) {
    for (std::size_t i = 0; i < kLength; ++i) out[i] = value[i];
  }
  static std::array<char, kLength> Decode(const char* in) {
    std::array<char, kLength> value{};
    for (std::size_t i = 0; i < kLength; ++i) value[i] = in[i];
    return value;
  }
};

template <auto kField>
using FieldCodecOf = FieldCodec<typename MemberTraits<decltype(kField)>::FieldType>;

template <auto kField, auto kOther>
constexpr bool SameField() {
  if constexpr (std::is_same_v<decltype(kField), decltype(kOther)>) {
    return kField == kOther;
  } else {
    return false;
  }
}

// The fields of one record, in file order, as pointers to its data members.
template <auto... kFields>
class RecordLayout {
 public:
  static constexpr std::size_t kSize = (FieldCodecOf<kFields>::kWidth + ...);

  // The offset of `kField` within the record. Naming a field that is not in the list does not
  // compile.
  template <auto kField>
  static constexpr std::size_t OffsetOf() {
    constexpr std::array<bool, sizeof...(kFields)> kMatches = {SameField<kFields, kField>()...};
    constexpr std::array<std::size_t, sizeof...(kFields)> kWidths = {
        FieldCodecOf<kFields>::kWidth...};
    std::size_t offset = 0;
    for (std::size_t i = 0; i < kMatches.size(); ++i) {
      if (kMatches[i]) return offset;
      offset += kWidths[i];
    }
    throw "not a field of this record";  // no constant: the use does not compile
  }

  // Writes the record's kSize bytes at `out`.
  template <typename Record>
  static void Encode(const Record& record, char* out) {
    ((FieldCodecOf<kFields>::Encode(record.*kFields, out), out += FieldCodecOf<kFields>::kWidth),
     ...);
  }

  // Reads a record from the kSize bytes at `in`.
  template <typename Record>
  static Record Decode(const char* in) {
    Record record;
    ((record.*kFields = FieldCodecOf<kFields>::Decode(in), in += FieldCodecOf<kFields>::kWidth),
     ...);
    return record;
  }
};

}  // namespace kestrune

#endif  // KESTRUNE_FORMAT_RECORD_LAYOUT_H_
