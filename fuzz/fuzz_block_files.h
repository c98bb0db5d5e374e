// The block files that the fuzzed scripts can name, served from memory.
#ifndef KESTRUNE_FUZZ_FUZZ_BLOCK_FILES_H_
#define KESTRUNE_FUZZ_FUZZ_BLOCK_FILES_H_

#include <cstddef>
#include <map>
#include <string>
#include <utility>

#include "builder/block_files.h"

// The block files a script can name; each has a size of its own, so a block's length tells
// which file its data must be. The last two lie at and just beyond the largest allowed size.
inline const std::map<std::string, std::string>& BlockFiles() {
  static const std::map<std::string, std::string> files = [] {
    const std::pair<const char*, std::size_t> sizes[] = {
        {"empty.bin", 0},    {"a", 1},           {"block.bin", 50},  {"music.bin", 100},
        {"player.bin", 149}, {"melody.bin", 34}, {"big.bin", 40000}, {"max.bin", 65535},
        {"over.bin", 65536},
    };
    std::map<std::string, std::string> made;
    unsigned seed = 1;
    for (const auto& [name, size] : sizes) {
      std::string content(size, '\0');
      for (std::size_t i = 0; i < size; ++i) content[i] = static_cast<char>((i * 7 + seed) >> 1);
      made.emplace(name, std::move(content));
      seed += 40;
    }
    return made;
  }();
  return files;
}

// The same files, as the build reads them.
inline kestrune::MemoryBlockFiles& ServedBlockFiles() {
  static kestrune::MemoryBlockFiles& files = *[] {
    auto* served = new kestrune::MemoryBlockFiles;
    for (const auto& [name, content] : BlockFiles()) served->Put(name, content);
    return served;
  }();
  return files;
}

#endif  // KESTRUNE_FUZZ_FUZZ_BLOCK_FILES_H_
