// The tests' JSON reader: what it accepts and refuses, whole and kept to a few levels, and what
// the shallow tree keeps. A reader that let a bad text through would let every test and fuzz
// target that reads a program's JSON back pass on output no JSON reader takes.
#include "support/json_value.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kestrune::testing {
namespace {

struct Case {
  const char* what;
  std::string text;
  bool valid;
};

// Closes as many brackets as it opens, so any fault lies in `inner`: Nested(2, "1") is [[1]].
std::string Nested(int levels, const std::string& inner) {
  return std::string(static_cast<std::size_t>(levels), '[') + inner +
         std::string(static_cast<std::size_t>(levels), ']');
}

// The outermost value is at depth 0, so 64 brackets put the 1 at depth 64, the parser's limit, and
// 65 put it one past. The faults "deep inside" lie below level 3, the deepest the shallow test
// keeps, so they are met where values are checked without being stored.
const Case kCases[] = {
    {"an object of every kind of value",
     R"({"a":1,"b":-2.5e+3,"c":"x","d":true,"e":false,"f":null,"g":[],"h":{}})", true},
    {"blanks between the tokens", " { \"a\" : [ 1 , 2 ]\t,\r\n\"b\" : { } } ", true},
    {"every escape", R"(["\"\\\/\b\f\n\r\t\u00e9\uFFFF"])", true},
    {"a string of DEL", "[\"\x7F\"]", true},
    {"64 levels", Nested(64, "1"), true},
    {"65 levels", Nested(65, "1"), false},
    {"an empty text", "", false},
    {"text after the value", "{} x", false},
    {"a comma before a closing bracket", "[1,]", false},
    {"a comma deep inside", Nested(6, "1,"), false},
    {"a member without its value", R"({"a":})", false},
    {"a name that is no string", "{a:1}", false},
    {"an unterminated string", "[\"ab", false},
    {"an unterminated string deep inside", Nested(5, "\"ab"), false},
    {"an unknown escape", R"(["\x"])", false},
    {"a short \\u escape", R"(["\u12"])", false},
    {"a \\u escape of no hex digits", R"(["\u12G4"])", false},
    {"a raw line end in a string", "[\"a\nb\"]", false},
    {"a raw byte past ASCII deep inside", Nested(4, "\"\xC3\xA9\""), false},
    {"a number without digits", "[-]", false},
    {"a fraction without digits", "[1.]", false},
    {"an exponent without digits", "[1e+]", false},
    {"a misspelled word", "[nul]", false},
    {"an unclosed object deep inside", Nested(3, "{\"a\":1"), false},
};

TEST(JsonValueTest, WholeAndShallowReadersAcceptTheSameTexts) {
  for (const Case& c : kCases) {
    EXPECT_EQ(ParseJson(c.text).has_value(), c.valid) << c.what;
    // Depth 0 stores nothing below the top value, and each further depth moves the border between
    // stored and merely checked values one level down. Validity must not depend on where that
    // border is.
    for (int depth = 0; depth <= 3; ++depth) {
      EXPECT_EQ(ParseJsonShallow(c.text, depth).has_value(), c.valid)
          << c.what << ", kept to depth " << depth;
    }
  }
}

// Strings are read eight characters at a time: a character that ends, escapes or spoils the
// string at every place of a long one, each kept where it stands.
TEST(JsonValueTest, EveryPlaceInALongString) {
  struct Byte {
    // Spelled as in the JSON text, so an escape takes two characters here and one code point in
    // `decoded`.
    std::string raw;
    std::optional<std::u32string> decoded;  // nothing: the text is no JSON
  };
  // An empty {} means no value, not an empty string. The entry of two quotes ends the string early
  // and starts another without a comma. The zero byte needs the counted constructor, as a plain
  // literal would stop at it.
  const Byte kBytes[] = {
      {" ", U" "},     {"~", U"~"},  {"\x7F", U"\x7F"}, {"\\n", U"\n"},
      {"\\\"", U"\""}, {"\x01", {}}, {"\x1F", {}},      {"\x80", {}},
      {"\xFF", {}},    {"\\q", {}},  {"\"\"", {}},      {std::string(1, '\0'), {}},
  };
  for (const Byte& byte : kBytes) {
    // For a one-character entry, 23 characters follow the opening quote: 20 letters, the entry,
    // the quote and the bracket. Places 0 to 7 and 8 to 15 fall in the first two groups of eight,
    // and 16 to 20 in the 7 left over, which are read one by one.
    for (std::size_t at = 0; at <= 20; ++at) {
      const std::string text =
          "[\"" + std::string(at, 'a') + byte.raw + std::string(20 - at, 'b') + "\"]";
      const std::optional<JsonValue> value = ParseJson(text);
      ASSERT_EQ(value.has_value(), byte.decoded.has_value()) << text;
      // At depth 0 the string is an element that is not kept, so this takes the path that decodes
      // nothing and must still refuse the same texts.
      ASSERT_EQ(ParseJsonShallow(text, 0).has_value(), byte.decoded.has_value()) << text;
      if (!value) continue;
      // The letters on both sides show that no run of plain characters is lost or repeated around
      // the entry.
      EXPECT_EQ(value->array.at(0).string,
                std::u32string(at, U'a') + *byte.decoded + std::u32string(20 - at, U'b'))
          << text;
    }
  }
}

TEST(JsonValueTest, WholeReaderKeepsEveryValue) {
  const std::optional<JsonValue> value =
      ParseJson(R"({"songs":[{"name":"A\u0042","blocks":[{"address":32768}]}],"n":-2.5})");
  ASSERT_TRUE(value);
  EXPECT_EQ(value->Names(), (std::vector<std::string>{"songs", "n"}));
  EXPECT_EQ(value->length, 2u);
  // Find returns nullptr for a missing name, so these lines rely on the names checked above.
  EXPECT_EQ(value->Find("songs")->length, 1u);
  EXPECT_EQ(value->Find("n")->number, -2.5);
  const JsonValue& song = value->Find("songs")->array.at(0);
  EXPECT_EQ(song.Find("name")->Bytes(), "AB");
  EXPECT_EQ(song.Find("blocks")->array.at(0).Find("address")->number, 32768);
}

TEST(JsonValueTest, ShallowReaderKeepsTheLevelsAsked) {
  const std::string text = R"({"songs":[{"name":"A"},{"name":"B"},7,"s"],"file":"t.ay"})";
  // Levels in this text: the outer object is 0, "songs" and "file" are 1, the four elements are 2,
  // and each "name" value is 3.
  const std::optional<JsonValue> top = ParseJsonShallow(text, 0);
  ASSERT_TRUE(top);
  EXPECT_EQ(top->type, JsonValue::Type::kObject);
  // The members are counted in `length` even though neither their names nor their values are
  // stored.
  EXPECT_TRUE(top->Names().empty());
  EXPECT_EQ(top->length, 2u);

  const std::optional<JsonValue> members = ParseJsonShallow(text, 1);
  ASSERT_TRUE(members);
  EXPECT_TRUE(members->Find("songs")->array.empty());
  EXPECT_EQ(members->Find("songs")->length, 4u) << "counted, not kept";

  const std::optional<JsonValue> songs_kept = ParseJsonShallow(text, 2);
  ASSERT_TRUE(songs_kept);
  EXPECT_EQ(songs_kept->Find("file")->Bytes(), "t.ay");
  const std::vector<JsonValue>& songs = songs_kept->Find("songs")->array;
  // Fatal, since the elements are indexed up to 3 below.
  ASSERT_EQ(songs.size(), 4u);
  EXPECT_EQ(songs[0].type, JsonValue::Type::kObject);
  EXPECT_TRUE(songs[0].Names().empty()) << "the third level is not kept";
  EXPECT_EQ(songs[0].length, 1u);
  EXPECT_EQ(songs[2].number, 7);
  EXPECT_EQ(songs[3].Bytes(), "s");

  // Nothing here lies deeper than level 3, so this depth keeps the whole tree.
  const std::optional<JsonValue> whole = ParseJsonShallow(text, 3);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->Find("songs")->array[1].Find("name")->Bytes(), "B");
}

}  // namespace
}  // namespace kestrune::testing
