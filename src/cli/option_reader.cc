/*
 * Reads words in one pass, next_ being the index of the first unread one, and matches each against
 * the table by linear search, where the first of equal names wins. The reader refers to the
 * caller's words and table, which must outlive it.
 */
#include "cli/option_reader.h"

namespace kestrune {

const OptionSpec* FindOption(std::span<const OptionSpec> options, std::string_view word) {
  for (const OptionSpec& option : options) {
    if (option.name == word) return &option;
  }
  return nullptr;
}

bool OptionReader::Next(CommandWord& out) {
  if (next_ == words_.size()) return false;
  const std::string& word = words_[next_++];
  out = CommandWord();
  out.word = word;
  if (optionsEnded_ || word.size() < 2 || word[0] != '-') return true;
  if (word == "--") {
    optionsEnded_ = true;
    // Recurses once at most, since optionsEnded_ now makes the next word an operand.
    return Next(out);
  }
  const OptionSpec* option = FindOption(options_, word);
  // Reached only without an exact match: "-j4" is looked up as "-j" and leaves "4" as the value.
  if (option == nullptr && word[1] != '-') {
    // A short option with its value joined to it.
    const OptionSpec* joined = FindOption(options_, std::string_view(word).substr(0, 2));
    if (joined != nullptr && joined->joinedValue) {
      out.kind = CommandWord::Kind::kOption;
      out.id = joined->id;
      out.word = word.substr(0, 2);
      out.value = word.substr(2);
      out.joined = true;
      return true;
    }
  }
  if (option == nullptr) {
    out.kind = CommandWord::Kind::kUnknownOption;
    return true;
  }
  out.id = option->id;
  if (!option->takesValue) {
    out.kind = CommandWord::Kind::kOption;
  } else if (next_ == words_.size()) {
    out.kind = CommandWord::Kind::kMissingValue;
  } else {
    out.kind = CommandWord::Kind::kOption;
    out.value = words_[next_++];
  }
  return true;
}

}  // namespace kestrune
