// The whole run from script bytes to the file image in memory, with block files served from
// memory. A run either fails with a report of the script, the checks or the layout, or gives an
// image that a player can walk: every pointer reaches forward into the file, every block's data
// are its file's bytes, and the file ends with the last block's data.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "builder/block_files.h"
#include "builder/pipeline.h"
#include "fuzz_block_files.h"
#include "fuzz_target.h"

namespace {

std::size_t Word(const std::string& image, std::size_t at) {
  FUZZ_CHECK(at + 2 <= image.size());
  return (static_cast<std::size_t>(static_cast<unsigned char>(image[at])) << 8) |
         static_cast<unsigned char>(image[at + 1]);
}

// The target of the pointer at `at`: a forward distance of 1 to 32767, within the file (or just
// at its end, for the data of an empty block file).
std::size_t Target(const std::string& image, std::size_t at) {
  const std::size_t distance = Word(image, at);
  FUZZ_CHECK(distance >= 1 && distance <= 32767);
  FUZZ_CHECK(at + distance <= image.size());
  return at + distance;
}

void CheckString(const std::string& image, std::size_t at) {
  FUZZ_CHECK(image.find('\0', at) != std::string::npos);
}

void CheckImage(const std::string& image) {
  FUZZ_CHECK(image.size() >= 20);
  FUZZ_CHECK(image.compare(0, 8, "ZXAYEMUL") == 0);
  CheckString(image, Target(image, 12));  // author
  CheckString(image, Target(image, 14));  // misc
  FUZZ_CHECK(Word(image, 10) == 0);       // no special player
  const std::size_t songs = static_cast<unsigned char>(image[16]) + std::size_t{1};
  FUZZ_CHECK(static_cast<unsigned char>(image[17]) < songs);
  const std::size_t table = Target(image, 18);
  FUZZ_CHECK(table == 20);
  std::size_t end_of_data = 0;
  for (std::size_t song = 0; song < songs; ++song) {
    const std::size_t entry = table + 4 * song;
    CheckString(image, Target(image, entry));
    const std::size_t data = Target(image, entry + 2);
    FUZZ_CHECK(data + 14 <= image.size());
    FUZZ_CHECK(Target(image, data + 10) + 6 <= image.size());  // points
    std::size_t block = Target(image, data + 12);
    std::size_t blocks = 0;
    for (; Word(image, block) != 0; block += 6, ++blocks) {
      const std::size_t address = Word(image, block);
      const std::size_t length = Word(image, block + 2);
      FUZZ_CHECK(address + length <= 0x10000);
      const std::size_t content = Target(image, block + 4);
      FUZZ_CHECK(content + length <= image.size());
      const auto file = std::find_if(BlockFiles().begin(), BlockFiles().end(),
                                     [&](const auto& f) { return f.second.size() == length; });
      FUZZ_CHECK(file != BlockFiles().end());
      FUZZ_CHECK(image.compare(content, length, file->second) == 0);
      end_of_data = std::max(end_of_data, content + length);
    }
    FUZZ_CHECK(blocks > 0);
  }
  FUZZ_CHECK(end_of_data == image.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const kestrune::Result<std::string> image = kestrune::BuildAyImage(
      std::string_view(reinterpret_cast<const char*>(data), size), ServedBlockFiles());
  if (image.ok()) {
    CheckImage(image.value());
    return 0;
  }
  // Nothing here touches a disk or runs short of memory: only the script, the checks and the
  // layout can refuse it.
  const kestrune::FailureKind kind = image.status().kind();
  FUZZ_CHECK(kind == kestrune::FailureKind::kLine || kind == kestrune::FailureKind::kCheck ||
             kind == kestrune::FailureKind::kBuild);
  FUZZ_CHECK(!image.status().message().empty());
  return 0;
}
