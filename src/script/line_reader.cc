#include "script/line_reader.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace kestrune {
namespace {

constexpr char kEndOfInput = 26;  // Ctrl-Z

}  // namespace

ScriptLineReader::ScriptLineReader(ByteSource& source, std::size_t chunk_size)
    : source_(source), memory_(source.TakeAll()), capacity_(std::max<std::size_t>(chunk_size, 1)) {
  if (!memory_) buffer_ = std::make_unique_for_overwrite<char[]>(capacity_);
}

Result<bool> ScriptLineReader::HaveInput() {
  if (position_ < end_) return true;
  if (input_ended_) return false;
  if (memory_) {
    data_ = memory_->data() + taken_;
    end_ = std::min(capacity_, memory_->size() - taken_);
    taken_ += end_;
  } else {
    Result<std::size_t> got = source_.Read(buffer_.get(), capacity_);
    if (!got.ok()) return std::move(got).status();
    data_ = buffer_.get();
    end_ = got.value();
  }
  position_ = 0;
  if (end_ == 0) {
    input_ended_ = true;
    return false;
  }
  // Everything from the first byte 26 on is not part of the input.
  if (const void* stop = std::memchr(data_, kEndOfInput, end_)) {
    end_ = static_cast<std::size_t>(static_cast<const char*>(stop) - data_);
    input_ended_ = true;
  }
  return position_ < end_;
}

Result<bool> ScriptLineReader::NextWithRead(std::string_view* line) {
  Result<bool> more = HaveInput();
  if (!more.ok()) return more;
  if (skip_line_feed_ && more.value()) {
    skip_line_feed_ = false;
    if (data_[position_] == '\n') {
      ++position_;
      more = HaveInput();
      if (!more.ok()) return more;
    }
  }
  if (!more.value()) return false;

  spanning_line_.clear();
  bool spanning = false;
  for (;;) {
    const char* const begin = data_ + position_;
    const std::size_t available = end_ - position_;
    if (const void* found = std::memchr(begin, '\r', available)) {
      const auto length = static_cast<std::size_t>(static_cast<const char*>(found) - begin);
      position_ += length + 1;
      skip_line_feed_ = true;
      if (!spanning) {
        *line = std::string_view(begin, length);
      } else {
        spanning_line_.append(begin, length);
        *line = spanning_line_;
      }
      return true;
    }
    spanning_line_.append(begin, available);
    spanning = true;
    position_ = end_;
    more = HaveInput();
    if (!more.ok()) return more;
    if (!more.value()) {  // a last line without a line end
      *line = spanning_line_;
      return true;
    }
  }
}

}  // namespace kestrune
