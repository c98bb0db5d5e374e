/*
 * Serves bytes from memory by shrinking a view from the front until reads return 0.
 */
#include "base/byte_stream.h"

#include <algorithm>
#include <cstring>

namespace kestrune {

Result<std::size_t> MemoryByteSource::Read(char* buffer, std::size_t size) {
  const std::size_t count = std::min(size, bytes_.size());
  // An empty view may hold a null pointer, which memcpy must not get.
  if (count > 0) std::memcpy(buffer, bytes_.data(), count);
  bytes_.remove_prefix(count);
  return count;
}

}  // namespace kestrune
