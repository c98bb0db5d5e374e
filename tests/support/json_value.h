// A strict reader of JSON texts for tests: whole-text parsing into a tree, strings kept as their
// code points, so that a test can read back what a program printed and see every value.
#ifndef KESTRUNE_TESTS_SUPPORT_JSON_VALUE_H_
#define KESTRUNE_TESTS_SUPPORT_JSON_VALUE_H_

#include <cstddef>
#include <cstdint>
#include <cstdlib>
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

  bool is_null() const { return type == Type::kNull; }
  // The member called `name`, or nullptr.
  const JsonValue* Find(std::string_view name) const {
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (names[i] == name) return &values[i];
    }
    return nullptr;
  }
  // The member names in order.
  const std::vector<std::string>& Names() const { return names; }
  // A string whose every code point is below 256, as those bytes; nothing otherwise.
  std::optional<std::string> Bytes() const {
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

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  std::optional<JsonValue> Document() {
    JsonValue value;
    if (!Value(value, 0)) return std::nullopt;
    Blanks();
    if (at_ != text_.size()) return std::nullopt;
    return value;
  }

 private:
  static constexpr int kMaxDepth = 64;

  void Blanks() {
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

  bool Value(JsonValue& out, int depth) {
    if (depth > kMaxDepth) return false;
    Blanks();
    if (at_ >= text_.size()) return false;
    const char c = text_[at_];
    if (c == '{') return Object(out, depth);
    if (c == '[') return Array(out, depth);
    if (c == '"') {
      out.type = JsonValue::Type::kString;
      return String(out.string);
    }
    if (Word("null")) return true;
    if (Word("true")) {
      out.type = JsonValue::Type::kBool;
      out.boolean = true;
      return true;
    }
    if (Word("false")) {
      out.type = JsonValue::Type::kBool;
      return true;
    }
    return Number(out);
  }

  bool Object(JsonValue& out, int depth) {
    out.type = JsonValue::Type::kObject;
    ++at_;
    if (Take('}')) return true;
    do {
      Blanks();
      std::u32string name;
      if (at_ >= text_.size() || text_[at_] != '"' || !String(name)) return false;
      if (!Take(':')) return false;
      JsonValue value;
      if (!Value(value, depth + 1)) return false;
      std::string ascii;
      ascii.reserve(name.size());
      for (const char32_t code : name) ascii.push_back(static_cast<char>(code));
      out.names.push_back(std::move(ascii));
      out.values.push_back(std::move(value));
    } while (Take(','));
    return Take('}');
  }

  bool Array(JsonValue& out, int depth) {
    out.type = JsonValue::Type::kArray;
    ++at_;
    if (Take(']')) return true;
    do {
      JsonValue value;
      if (!Value(value, depth + 1)) return false;
      out.array.push_back(std::move(value));
    } while (Take(','));
    return Take(']');
  }

  static int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // A string, its escapes decoded; the raw characters must be ASCII, as every program of the
  // project writes them.
  bool String(std::u32string& out) {
    ++at_;
    // Room for the characters up to the next quote, at least as many as most strings decode to:
    // grown a character at a time, a long report's strings were most of the fuzz target's run.
    if (const std::size_t quote = text_.find('"', at_); quote != std::string_view::npos) {
      out.reserve(quote - at_);
    }
    while (at_ < text_.size()) {
      const auto c = static_cast<unsigned char>(text_[at_++]);
      if (c == '"') return true;
      if (c < 0x20 || c >= 0x80) return false;
      if (c != '\\') {
        out.push_back(c);
        continue;
      }
      if (at_ >= text_.size()) return false;
      const char e = text_[at_++];
      switch (e) {
        case '"':
        case '\\':
        case '/':
          out.push_back(static_cast<char32_t>(e));
          break;
        case 'b':
          out.push_back(U'\b');
          break;
        case 'f':
          out.push_back(U'\f');
          break;
        case 'n':
          out.push_back(U'\n');
          break;
        case 'r':
          out.push_back(U'\r');
          break;
        case 't':
          out.push_back(U'\t');
          break;
        case 'u': {
          if (at_ + 4 > text_.size()) return false;
          char32_t code = 0;
          for (int i = 0; i < 4; ++i) {
            const int digit = Hex(text_[at_++]);
            if (digit < 0) return false;
            code = code * 16 + static_cast<char32_t>(digit);
          }
          out.push_back(code);
          break;
        }
        default:
          return false;
      }
    }
    return false;
  }

  bool Number(JsonValue& out) {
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
    out.type = JsonValue::Type::kNumber;
    out.number = std::strtod(std::string(text_.substr(start, at_ - start)).c_str(), nullptr);
    return true;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace json_detail

// The value of the whole JSON text `text`, or nothing when it is not one.
inline std::optional<JsonValue> ParseJson(std::string_view text) {
  return json_detail::Parser(text).Document();
}

}  // namespace kestrune::testing

#endif  // KESTRUNE_TESTS_SUPPORT_JSON_VALUE_H_
