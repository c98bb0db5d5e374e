// A program's options as a table, and the reading of its command line word by word against it.
// Each program gives the table and turns what is read into its own options and error reports.
#ifndef KESTRUNE_CLI_OPTION_READER_H_
#define KESTRUNE_CLI_OPTION_READER_H_

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune {

struct OptionSpec {
  std::string_view name;  // as written: "-o", "--force"
  int id;                 // the program's own number for it
  bool takesValue = false;
  // A short option's value may also follow it in the same word ("-j4").
  bool joinedValue = false;
};

// The option of `options` named `word` exactly; null when none is.
const OptionSpec* FindOption(std::span<const OptionSpec> options, std::string_view word);

struct CommandWord {
  enum class Kind {
    kOption,         // a known option, with its value when it takes one
    kOperand,        // a word that is no option
    kUnknownOption,  // a word that looks like an option but is none of the table's
    kMissingValue,   // an option that takes a value, given as the last word
  };
  Kind kind = Kind::kOperand;
  int id = 0;           // kOption, kMissingValue: the option's id
  std::string word;     // the word as given (for an option with a joined value, its name)
  std::string value;    // kOption: its value, when it takes one
  bool joined = false;  // kOption: the value came in the option's own word ("-j4")
};

// Reads a command line, the words after the program's name, one word at a time. A word is an
// operand when it does not begin with "-", when it is "-" alone or the empty word, and when it
// follows "--", which ends the options and is itself no word. An option that takes a value takes
// the next word, whatever it is.
class OptionReader {
 public:
  OptionReader(const std::vector<std::string>& words, std::span<const OptionSpec> options)
      : words_(words), options_(options) {}

  // The next word; false when there is none.
  bool Next(CommandWord& out);

 private:
  const std::vector<std::string>& words_;
  std::span<const OptionSpec> options_;
  std::size_t next_ = 0;
  bool optionsEnded_ = false;
};

}  // namespace kestrune

#endif  // KESTRUNE_CLI_OPTION_READER_H_
