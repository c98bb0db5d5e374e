/*
 * Checks a text for bytes that a script line would cut or trim, words those faults for a report,
 * and gives the part that can be written instead.
 */
#include "unpack/script_values.h"

#include <vector>

#include "base/escape.h"
#include "base/printable.h"
#include "script/script_line.h"

namespace kestrune {
namespace {

constexpr char kCarriageReturn = '\r';
constexpr char kEndOfInput = 26;

}  // namespace

TextFaults FindTextFaults(std::string_view text) {
  TextFaults faults;
  // front() and back() below are undefined on an empty view.
  if (text.empty()) return faults;
  for (const char c : text) {
    if (c == kCarriageReturn) faults.carriageReturn = true;
    if (c == kEndOfInput) faults.endOfInput = true;
  }
  // CR and byte 26 are blanks too, so "abc\r" sets both carriageReturn and blankAtEnd.
  faults.blankAtStart = IsBlank(text.front());
  faults.blankAtEnd = IsBlank(text.back());
  return faults;
}

std::string DescribeTextFaults(const TextFaults& faults) {
  std::vector<std::string_view> parts;
  if (faults.carriageReturn) parts.push_back("a CR (which ends a script line)");
  if (faults.endOfInput) parts.push_back("a byte 26 (which ends a script)");
  if (faults.blankAtStart && faults.blankAtEnd) {
    parts.push_back("blanks at both ends (which a script trims)");
  } else if (faults.blankAtStart) {
    parts.push_back("a blank at its start (which a script trims)");
  } else if (faults.blankAtEnd) {
    parts.push_back("a blank at its end (which a script trims)");
  }
  std::string words;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // Three parts join as "A, B and C", two as "A and B".
    if (i > 0) words += i + 1 == parts.size() ? " and " : ", ";
    words += parts[i];
  }
  return words;
}

std::string SayablePart(std::string_view text) {
  // Copied within this expression, since TrimBlanks returns a view that may point into a
  // temporary.
  return std::string(TrimBlanks(Escaped(text, kScriptValueBytes)));
}

}  // namespace kestrune
