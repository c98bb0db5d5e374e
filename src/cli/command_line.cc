/*
 * Cuts a command line into items in one forward pass: Items calls NextItem until it returns an
 * empty item, and position_ carries the place from call to call. The splitter holds only a view,
 * so the text must outlive it.
 */
#include "cli/command_line.h"

#include <type_traits>

namespace kestrune {
namespace {

template <typename Char>
class Splitter {
 public:
  explicit Splitter(std::basic_string_view<Char> text) : text_(text) {}

  std::vector<std::basic_string<Char>> Items() {
    std::vector<std::basic_string<Char>> items;
    for (;;) {
      std::basic_string<Char> item = NextItem();
      if (item.empty()) return items;
      items.push_back(std::move(item));
    }
  }

 private:
  // The character at `index`, 0 past the end; unsigned, so that bytes 128 to 255 are no
  // separators.
  unsigned long At(std::size_t index) const {
    if (index >= text_.size()) return 0;
    return static_cast<std::make_unsigned_t<Char>>(text_[index]);
  }
  static bool IsSeparator(unsigned long c) { return c >= 1 && c <= 32; }

  std::basic_string<Char> NextItem() {
    // Loops because separators may follow a skipped pair of quotes: "" "" a gives a.
    for (;;) {
      while (IsSeparator(At(position_))) ++position_;
      if (At(position_) != '"' || At(position_ + 1) != '"') break;
      position_ += 2;
    }
    std::basic_string<Char> item;
    // Quoted and plain stretches join into one item: a"b c"d gives ab cd.
    for (unsigned long c = At(position_); c > 32; c = At(position_)) {
      ++position_;
      if (c != '"') {
        item.push_back(text_[position_ - 1]);
        continue;
      }
      for (c = At(position_); c != 0 && c != '"'; c = At(position_)) {
        item.push_back(text_[position_]);
        ++position_;
      }
      // Without a closing quote the position stays at the end, so the next item is empty and ends
      // the list.
      if (c == '"') ++position_;
    }
    return item;
  }

  std::basic_string_view<Char> text_;
  std::size_t position_ = 0;
};

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view command_line) {
  return Splitter<char>(command_line).Items();
}

std::vector<std::wstring> SplitCommandLine(std::wstring_view command_line) {
  return Splitter<wchar_t>(command_line).Items();
}

}  // namespace kestrune
