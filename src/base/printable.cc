/*
 * Quotes texts through the escape tables, names only when ShownAsText refuses them.
 */
#include "base/printable.h"

#include <cstdio>

#include "base/escape.h"

namespace kestrune {

std::string Printable(std::string_view text, std::size_t max_bytes, HighBytes high) {
  const bool cut = text.size() > max_bytes;
  // Counted in bytes before escaping, so the cut can split a UTF-8 character.
  if (cut) text = text.substr(0, max_bytes);
  std::string shown = "\"";
  AppendEscaped(shown, text,
                high == HighBytes::kEscaped ? kTerminalQuoted : kTerminalQuotedHighAsIs);
  shown += '"';
  if (cut) shown += "...";
  return shown;
}

std::string PrintableName(std::string_view name) {
  // An empty name passes ShownAsText and stays empty, without quotes.
  return ShownAsText(name) ? std::string(name) : QuoteBytes(name);
}

}  // namespace kestrune
