/*
 * Feeds byte strings to ScriptLineReader and to ReadScript and compares the lines, outcomes and
 * line numbers that come back. The reader tests go through Lines, which drains a new reader over
 * one of two sources, so bytes read in place and bytes copied must give equal lines. The
 * ReadScript tests build a new source and module for each script, so no case sees what another
 * left behind.
 */
#include "script/line_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "script/read_script.h"
#include "support/outcome.h"

namespace kestrune {
namespace {

using testing::kAccepted;
using testing::Outcome;
using enum LineErrorCode;

// A source that only reads, as a file does: its bytes are copied into the reader's buffer.
class ReadOnlySource : public ByteSource {
 public:
  explicit ReadOnlySource(std::string_view bytes) : memory_(bytes) {}
  // Forwarding to a member instead of deriving from MemoryByteSource hides whatever that class
  // adds beyond Read.
  Result<std::size_t> Read(char* buffer, std::size_t size) override {
    return memory_.Read(buffer, size);
  }

 private:
  MemoryByteSource memory_;
};

// The lines of `bytes`, read in place from memory or, with `copied`, through a buffer.
std::vector<std::string> Lines(const std::string& bytes, std::size_t chunk_size,
                               bool copied = false) {
  MemoryByteSource memory(bytes);
  ReadOnlySource file(bytes);
  // The cast gives both arms of the conditional one type, ByteSource; the two source classes are
  // unrelated to each other and would not compile here without it.
  ScriptLineReader reader(copied ? static_cast<ByteSource&>(file) : memory, chunk_size);
  std::vector<std::string> lines;
  std::string_view line;
  for (;;) {
    Result<bool> more = reader.Next(&line);
    // An ASSERT would not compile in a function that returns a value, so a failed read is recorded
    // here and the next line ends the loop.
    EXPECT_TRUE(more.ok());
    if (!more.ok() || !more.value()) return lines;
    lines.emplace_back(line);
  }
}

TEST(ScriptLineReaderTest, LineEnds) {
  struct Case {
    std::string name;
    std::string bytes;
    std::vector<std::string> lines;
  };
  // An LF directly after a CR belongs to that CR: "a\r\r\nb" ends "a" at the first CR and an empty
  // line at CR LF, giving "a", "", "b". Literals are split after \x1A because a following a, b or
  // c would be read as another hex digit.
  const std::vector<Case> cases = {
      {"empty file", "", {}},
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"no extra line after the last line end", "a\r\n", {"a"}},
      {"last line without line end", "a\r\nb", {"a", "b"}},
      {"lone CR", "a\rb\rc", {"a", "b", "c"}},
      {"LF alone is an ordinary byte", "a\nb\nc\n", {"a\nb\nc\n"}},
      {"LF CR", "a\n\rb", {"a\n", "b"}},
      {"CR CR LF", "a\r\r\nb", {"a", "", "b"}},
      {"CR LF LF", "a\r\n\nb", {"a", "\nb"}},
      {"empty lines count", "\r\n\r\nx\r\n", {"", "", "x"}},
      {"byte 26 ends the input",
       "a\r\nb\x1A"
       "c\r\nd\r\n",
       {"a", "b"}},
      {"byte 26 first",
       "\x1A"
       "a\r\n",
       {}},
      {"byte 26 after a line end", "a\r\n\x1A\r\n", {"a"}},
      {"byte 26 after a CR", "a\r\x1A\n", {"a"}},
      {"bytes pass unchanged",
       std::string("\0\x7F\x80\xFF\t", 5),
       {std::string("\0\x7F\x80\xFF\t", 5)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every chunk size, so that a line end or line may span reads, of bytes read in place and
    // of bytes copied.
    for (const std::size_t chunk :
         {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{1} << 20}) {
      // With chunk size 1 a CR and its LF can fall in different chunks; 1 << 20 is larger than any
      // case here.
      EXPECT_EQ(Lines(c.bytes, chunk), c.lines) << "chunk size " << chunk;
      EXPECT_EQ(Lines(c.bytes, chunk, true), c.lines) << "copied, chunk size " << chunk;
    }
  }
}

TEST(ScriptLineReaderTest, LongLinesArriveWhole) {
  const std::string long_line(3'000'000, 'x');
  for (const bool copied : {false, true}) {
    const std::vector<std::string> lines = Lines("a\r\n" + long_line + "\r\nb", 4096, copied);
    // Fatal, because the lines below index up to 2.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], long_line);
    EXPECT_EQ(lines[2], "b");
  }
}

TEST(ReadScriptTest, ErrorsCarryTheirLineNumber) {
  struct Case {
    std::string script;
    std::int64_t line;
    Outcome outcome;
  };
  // The bytes EF BB BF are not skipped: they become part of the first word, so "newsong" behind
  // them is just a bare word without "=", refused like "name".
  const std::vector<Case> cases = {
      {"\r\n\r\nbad\r\n", 3, kBadLineStructure},
      {"newsong\r\n \t \r\nname\r\n", 3, kBadLineStructure},
      {"a\nb\nc = 1\n", 1, kUnknownKeyword},     // a LF-only file is one line
      {"newsong\rx = 1\r", 2, kUnknownKeyword},  // lone CR line ends
      {"newsong\r\n\x1A"
       "bad\r\n",
       0, kAccepted},  // nothing after byte 26 is read
      {"\xEF\xBB\xBF"
       "author = x\r\n",
       1, kUnknownKeyword},
      {"\xEF\xBB\xBF"
       "newsong\r\n",
       1, kBadLineStructure},
      {"stack = 1\r\n", 1, kSongKeywordWithoutSong},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    ModuleDescription module;
    MemoryByteSource source(c.script);
    const Status status = ReadScript(source, module);
    EXPECT_EQ(Outcome::Of(status), c.outcome);
    if (!c.outcome.accepted()) {
      // Compared for refused scripts only, so the 0 of the accepted case is never checked.
      EXPECT_EQ(status.line(), c.line);
    }
  }
}

TEST(ReadScriptTest, LineCounterCountsEveryLine) {
  ModuleDescription module;
  // Blank lines and the unended last one count: empty, newsong, empty, spaces, author make 5.
  MemoryByteSource source("\r\nnewsong\r\n\r\n   \r\nauthor = x");
  ASSERT_TRUE(ReadScript(source, module).ok());
  EXPECT_EQ(module.LineCounter, 5);
  EXPECT_EQ(module.SongCount, 1);
}

}  // namespace
}  // namespace kestrune
