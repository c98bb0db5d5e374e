// A strict reader of JSON texts for tests: whole-text parsing into a tree, strings kept as their
// code points, so that a test can read back what a program printed and see every value.
#ifndef KESTRUNE_TESTS_SUPPORT_JSON_VALUE_H_
#define KESTRUNE_TESTS_SUPPORT_JSON_VALUE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::testing {

struct JsonValue {
  enum class Type { kNull, kBool, kNumber, kString, kArray, kObject };
  Type type = Type::kNull;
  bool boolean = false;
  double number = 0;
  std::u32string string;  // the code points of a string
  std::vector<JsonValue> array;
  // An object's members in order: their names (ASCII here) and their values.
  std::vector<std::string> names;
  std::vector<JsonValue> values;
  // How many elements an array has or members an object has, counted also where they are not
  // kept (ParseJsonShallow).
  std::size_t length = 0;

  bool is_null() const { return type == Type::kNull; }
  // The member called `name`, or nullptr.
  const JsonValue* Find(std::string_view name) const {
    // Duplicate names are all kept by the parser, and the first one wins here. A value that is not
    // an object has no names and so gives nullptr. The pointer goes into `values` and lasts only
    // as long as that vector is unchanged.
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (names[i] == name) return &values[i];
    }
    return nullptr;
  }
  // The member names in order.
  const std::vector<std::string>& Names() const { return names; }
  // A string whose every code point is below 256, as those bytes; nothing otherwise.
  std::optional<std::string> Bytes() const {
    // Tells a value of another type from an empty string, which gives an empty result rather than
    // nothing.
    if (type != Type::kString) return std::nullopt;
    std::string bytes;
    for (const char32_t c : string) {
      if (c > 0xFF) return std::nullopt;
      bytes.push_back(static_cast<char>(c));
    }
    return bytes;
  }
};

namespace json_detail {

// Under clang the reader is not instrumented for coverage: fuzz targets read their own output
// back with it, and guiding the fuzzer through the reader's branches finds nothing in the code
// under test while its traced comparisons were a tenth of such a target's run.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((no_sanitize("coverage"))), apply_to = function)
#endif

class Parser {
 public:
  // Keeps the values down to `kept_depth` levels below the whole text's value; see
  // ParseJsonShallow.
  Parser(std::string_view text, int kept_depth) : text_(text), kept_depth_(kept_depth) {}

  std::optional<JsonValue> Document() {
    JsonValue value;
    if (!Value(&value, 0)) return std::nullopt;
    Blanks();
    if (at_ != text_.size()) return std::nullopt;
    return value;
  }

 private:
  // Bounds the recursion, and with it the stack use. The outermost value has depth 0, so 65 nested
  // arrays parse, the innermost at depth 64, and a 66th is refused.
  static constexpr int kMaxDepth = 64;

  void Blanks() {
    // Most tokens follow the one before without a blank: one test then.
    if (at_ < text_.size() && static_cast<unsigned char>(text_[at_]) > ' ') return;
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) {
      ++at_;
    }
  }
  bool Take(char c) {
    Blanks();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  bool Word(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  // A value at `depth`, into `out`, or only checked when `out` is nullptr.
  bool Value(JsonValue* out, int depth) {
    if (depth > kMaxDepth) return false;
    Blanks();
    if (at_ >= text_.size()) return false;
    const char c = text_[at_];
    if (c == '{') return Object(out, depth);
    if (c == '[') return Array(out, depth);
    if (c == '"') {
      if (out == nullptr) return String(nullptr);
      out->type = JsonValue::Type::kString;
      return String(&out->string);
    }
    // A word is known by its first letter, which no number begins with.
    if (c == 'n') return Word("null");
    if (c == 't' || c == 'f') {
      if (!Word(c == 't' ? "true" : "false")) return false;
      if (out != nullptr) {
        out->type = JsonValue::Type::kBool;
        out->boolean = c == 't';
      }
      return true;
    }
    return Number(out);
  }

  // Where the members or elements of a container at `depth` go: into `out` while the depth is
  // kept, else nowhere.
  bool KeepsWithin(const JsonValue* out, int depth) const {
    return out != nullptr && depth < kept_depth_;
  }

  bool Object(JsonValue* out, int depth) {
    if (out != nullptr) out->type = JsonValue::Type::kObject;
    ++at_;
    if (Take('}')) return true;
    const bool keep = KeepsWithin(out, depth);
    do {
      Blanks();
      if (at_ >= text_.size() || text_[at_] != '"') return false;
      if (out != nullptr) ++out->length;
      if (!keep) {
        if (!String(nullptr) || !Take(':') || !Value(nullptr, depth + 1)) return false;
        continue;
      }
      // Decoded into the parser's own buffer, which the names share.
      name_.clear();
      if (!String(&name_)) return false;
      std::string ascii;
      ascii.reserve(name_.size());
      for (const char32_t code : name_) ascii.push_back(static_cast<char>(code));
      if (!Take(':')) return false;
      JsonValue value;
      if (!Value(&value, depth + 1)) return false;
      out->names.push_back(std::move(ascii));
      out->values.push_back(std::move(value));
    } while (Take(','));
    return Take('}');
  }

  bool Array(JsonValue* out, int depth) {
    if (out != nullptr) out->type = JsonValue::Type::kArray;
    ++at_;
    if (Take(']')) return true;
    const bool keep = KeepsWithin(out, depth);
    do {
      if (out != nullptr) ++out->length;
      if (!keep) {
        if (!Value(nullptr, depth + 1)) return false;
        continue;
      }
      JsonValue value;
      if (!Value(&value, depth + 1)) return false;
      out->array.push_back(std::move(value));
    } while (Take(','));
    return Take(']');
  }

  static int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // Whether a character stands for itself in a string: printable ASCII but the quote and the
  // backslash. A table, as a string's every character passes through it.
  static bool Plain(char c) {
    static constexpr auto kPlain = [] {
      std::array<bool, 256> plain{};
      for (int code = 0x20; code < 0x80; ++code) plain[static_cast<std::size_t>(code)] = true;
      plain['"'] = false;
      plain['\\'] = false;
      return plain;
    }();
    return kPlain[static_cast<unsigned char>(c)];
  }

  // Moves past the plain characters from at_: eight at a time while eight are left and all of
  // them are plain, then one by one. Reports are mostly strings, and a test per character was
  // most of a fuzz target's reading of them back.
  void SkipPlain() {
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    constexpr std::uint64_t kHighs = 0x8080808080808080;
    // A high bit set for some byte of `x` below `n` (at most 0x80), and perhaps for others.
    const auto has_below = [](std::uint64_t x, std::uint64_t n) {
      return (x - kOnes * n) & ~x & kHighs;
    };
    while (text_.size() - at_ >= 8) {
      std::uint64_t word;
      std::memcpy(&word, text_.data() + at_, sizeof word);
      // Any quote, backslash, control or byte past ASCII among the eight.
      const std::uint64_t stop = has_below(word ^ (kOnes * '"'), 1) |
                                 has_below(word ^ (kOnes * '\\'), 1) | has_below(word, 0x20) |
                                 (word & kHighs);
      if (stop != 0) break;
      at_ += sizeof word;
    }
    while (at_ < text_.size() && Plain(text_[at_])) ++at_;
  }

  // A string, its escapes decoded into `out`, or only checked when `out` is nullptr; the raw
  // characters must be ASCII, as every program of the project writes them.
  bool String(std::u32string* out) {
    ++at_;
    while (true) {
      // The plain characters up to the next quote or escape, taken as one run.
      const std::size_t from = at_;
      SkipPlain();
      if (out != nullptr) out->append(text_.begin() + from, text_.begin() + at_);
      if (at_ >= text_.size()) return false;
      const char c = text_[at_++];
      if (c == '"') return true;
      if (c != '\\') return false;  // a control or a byte beyond ASCII
      if (at_ >= text_.size()) return false;
      const char e = text_[at_++];
      char32_t code = 0;
      switch (e) {
        case '"':
        case '\\':
        case '/':
          code = static_cast<char32_t>(e);
          break;
        case 'b':
          code = U'\b';
          break;
        case 'f':
          code = U'\f';
          break;
        case 'n':
          code = U'\n';
          break;
        case 'r':
          code = U'\r';
          break;
        case 't':
          code = U'\t';
          break;
        case 'u': {
          if (at_ + 4 > text_.size()) return false;
          for (int i = 0; i < 4; ++i) {
            const int digit = Hex(text_[at_++]);
            if (digit < 0) return false;
            code = code * 16 + static_cast<char32_t>(digit);
          }
          break;
        }
        default:
          return false;
      }
      if (out != nullptr) out->push_back(code);
    }
  }

  bool Number(JsonValue* out) {
    const std::size_t start = at_;
    if (at_ < text_.size() && text_[at_] == '-') ++at_;
    const auto digits = [&]() {
      const std::size_t from = at_;
      while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
      return at_ > from;
    };
    if (!digits()) return false;
    if (at_ < text_.size() && text_[at_] == '.') {
      ++at_;
      if (!digits()) return false;
    }
    if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
      ++at_;
      if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
      if (!digits()) return false;
    }
    if (out == nullptr) return true;
    out->type = JsonValue::Type::kNumber;
    out->number = std::strtod(std::string(text_.substr(start, at_ - start)).c_str(), nullptr);
    return true;
  }

  std::string_view text_;
  int kept_depth_;
  std::u32string name_;  // the member name being read
  std::size_t at_ = 0;
};

#if defined(__clang__)
#pragma clang attribute pop
#endif

}  // namespace json_detail

// The value of the whole JSON text `text`, or nothing when it is not one.
inline std::optional<JsonValue> ParseJson(std::string_view text) {
  return json_detail::Parser(text, std::numeric_limits<int>::max()).Document();
}

// The same, as strictly checked, but its values kept only down to `kept_depth` levels below the
// whole text's value (0: that value alone): those on the last level kept have their type, their
// number or string and their length, but none of their members or elements. For a check that reads
// the top of a long text, which the whole tree would cost many times more to build than to check.
inline std::optional<JsonValue> ParseJsonShallow(std::string_view text, int kept_depth) {
  return json_detail::Parser(text, kept_depth).Document();
}

}  // namespace kestrune::testing

#endif  // KESTRUNE_TESTS_SUPPORT_JSON_VALUE_H_
