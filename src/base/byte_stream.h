// Where bytes come from and where they go: the script's bytes are read from a source, the file's
// bytes are appended to a sink. Files, memory and tests provide them alike.
#ifndef KESTRUNE_BASE_BYTE_STREAM_H_
#define KESTRUNE_BASE_BYTE_STREAM_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/status.h"

namespace kestrune {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to `size` bytes; 0 only at the end.
  virtual Result<std::size_t> Read(char* buffer, std::size_t size) = 0;
  // Ends the reading. A file is closed here, so that a failure to close is seen as soon as the
  // last byte has been read.
  virtual Status Close() { return Status(); }
  // Every byte left, at once, when they lie in memory that outlives the source: the source is at
  // its end afterwards. Readers then read them where they are instead of copying them.
  virtual std::optional<std::string_view> TakeAll() { return std::nullopt; }
};

// A source of bytes held in memory; the bytes must outlive it.
class MemoryByteSource : public ByteSource {
 public:
  explicit MemoryByteSource(std::string_view bytes) : bytes_(bytes) {}
  Result<std::size_t> Read(char* buffer, std::size_t size) override;
  std::optional<std::string_view> TakeAll() override { return std::exchange(bytes_, {}); }

 private:
  std::string_view bytes_;
};

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual Status Append(std::string_view bytes) = 0;
};

// A sink that keeps the bytes in memory.
class StringSink : public ByteSink {
 public:
  Status Append(std::string_view bytes) override {
    bytes_.append(bytes);
    return Status();
  }
  const std::string& bytes() const { return bytes_; }
  std::string&& TakeBytes() && { return std::move(bytes_); }

 private:
  std::string bytes_;
};

}  // namespace kestrune

#endif  // KESTRUNE_BASE_BYTE_STREAM_H_
