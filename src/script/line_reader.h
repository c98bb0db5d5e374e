// Splitting the description script into lines.
#ifndef KESTRUNE_SCRIPT_LINE_READER_H_
#define KESTRUNE_SCRIPT_LINE_READER_H_

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/byte_stream.h"
#include "base/byte_words.h"
#include "base/status.h"

namespace kestrune {

// Splits the script into lines. A CR ends a line, and a LF right after it belongs to that line
// end; a LF alone is an ordinary byte. The input ends at its physical end or at the first byte 26
// (Ctrl-Z), whichever comes first. No character set is decoded and lines have no length limit.
class ScriptLineReader {
 public:
  // `chunk_size` is how much is read at a time. A source whose bytes lie in memory is read where
  // they are, a chunk at a time all the same, without a buffer.
  explicit ScriptLineReader(ByteSource& source, std::size_t chunk_size = 1 << 17);

  // Reads the next line, without its line end, into *line, which stays valid until the next
  // call. Returns false at the end of the input.
  Result<bool> Next(std::string_view* line) {
    // Most lines lie whole in the buffer, line end included: take them here, without a call.
    if (position_ < end_) {
      std::size_t start = position_;
      if (skip_line_feed_ && data_[start] == '\n') ++start;
      const char* const begin = data_ + start;
      if (const char* found = FindByte(begin, data_ + end_, '\r')) {
        const auto length = static_cast<std::size_t>(found - begin);
        position_ = start + length + 1;
        skip_line_feed_ = true;
        *line = std::string_view(begin, length);
        return true;
      }
    }
    return NextWithRead(line);
  }

 private:
  // Next for a line that runs up to or across the end of the buffer.
  Result<bool> NextWithRead(std::string_view* line);

  // Reads more input when the buffer is used up. Returns false when there is none.
  Result<bool> HaveInput();

  ByteSource& source_;
  // Left uninitialised: only the pages that a read fills are ever touched, so a short script
  // costs no more than its own size.
  std::unique_ptr<char[]> buffer_;
  std::optional<std::string_view> memory_;  // the source's bytes, when they lie in memory
  std::size_t taken_ = 0;                   // of memory_, the chunks read so far
  const char* data_ = nullptr;              // the chunk read last: in buffer_ or memory_
  std::size_t capacity_;
  std::size_t position_ = 0;
  std::size_t end_ = 0;
  bool input_ended_ = false;     // the physical end or a byte 26 was reached
  bool skip_line_feed_ = false;  // the last line ended with a CR
  std::string spanning_line_;    // a line that runs across reads
};

}  // namespace kestrune

#endif  // KESTRUNE_SCRIPT_LINE_READER_H_
