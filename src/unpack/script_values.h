// The texts of a description script as kestrune-unpack writes them: what keeps a text of a file
// from standing as a script value. Its numbers, addresses and times are base/notation.h's.
#ifndef KESTRUNE_UNPACK_SCRIPT_VALUES_H_
#define KESTRUNE_UNPACK_SCRIPT_VALUES_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrune {

// Why a text of the file cannot stand as the value of a script line.
struct TextFaults {
  bool carriageReturn = false;  // a CR ends the line there
  bool endOfInput = false;      // a byte 26 ends the whole script there
  bool blankAtStart = false;    // the reader trims bytes 0x00 to 0x20 from both ends
  bool blankAtEnd = false;

  bool any() const { return carriageReturn || endOfInput || blankAtStart || blankAtEnd; }
};

// The faults of `text` as a value. The empty text has none: it is said by leaving its line out.
// A zero byte inside is no fault: the reader keeps it (only the ripper text can hold one, as
// every other text of the file ends at its first zero byte).
TextFaults FindTextFaults(std::string_view text);

// The faults in words, for a report: "a CR (which ends a script line) and a blank at its end
// (which a script trims)".
std::string DescribeTextFaults(const TextFaults& faults);

// `text` without its CR and byte-26 bytes and then without blanks at either end: what is left of
// it that a script can say.
std::string SayablePart(std::string_view text);

}  // namespace kestrune

#endif  // KESTRUNE_UNPACK_SCRIPT_VALUES_H_
