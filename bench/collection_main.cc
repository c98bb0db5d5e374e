// kestrune_bench_collection: writes a collection of .ay files for the benchmark of kestrune-check
// over a folder.
//
//   kestrune_bench_collection COUNT SEED DIR
//
// Writes DIR/file00000.ay ... (COUNT files) and DIR/files.list, their paths one a line. Nine
// files in ten are the images Kestrune builds from seeded random descriptions (many songs,
// shared and empty blocks, ripper texts, values at their limits); every tenth is one of those
// broken in one of the ways real collections are (a block offset before the start of the file,
// an unknown file version, a cut file, a zero misc pointer, the first song beyond the last, a
// block longer than the file). The same arguments give the same bytes on every machine.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "builder/block_files.h"
#include "builder/pipeline.h"
#include "format/ay_reader.h"
#include "support/random_description.h"
#include "support/split_mix64.h"

namespace {

[[noreturn]] void Die(const std::string& what) {
  std::fprintf(stderr, "kestrune_bench_collection: %s\n", what.c_str());
  std::exit(1);
}

void PutWord(std::string& bytes, std::size_t at, unsigned value) {
  if (at + 2 > bytes.size()) return;
  bytes[at] = static_cast<char>(value >> 8);
  bytes[at + 1] = static_cast<char>(value & 0xFF);
}

// `image` broken in fault `fault` (0 to 5).
void Break(std::string& image, int fault) {
  const kestrune::AyReadResult read = kestrune::ReadAyFile(image);
  if (!read.file || read.file->songs.empty() || read.file->songs[0].blocks.empty()) return;
  const kestrune::AyBlock& block = read.file->songs[0].blocks[0];
  const auto entry = static_cast<std::size_t>(block.entryPosition);
  switch (fault) {
    case 0:  // read signed, the data lie before the start of the file
      PutWord(image, entry + 4, 0x10000 - static_cast<unsigned>(entry) - 200);
      break;
    case 1:
      image[8] = 5;
      break;
    case 2:
      image.resize(image.size() / 2);
      break;
    case 3:
      PutWord(image, 14, 0);
      break;
    case 4:
      image[17] = static_cast<char>(read.file->header.lastSong + 1);
      break;
    default:
      PutWord(image, entry + 2, 65535);
      break;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: kestrune_bench_collection COUNT SEED DIR\n");
    return 2;
  }
  const long count = std::atol(argv[1]);
  kestrune::testing::SplitMix64 random(std::strtoull(argv[2], nullptr, 10));
  const std::string dir = argv[3];
  std::FILE* list = std::fopen((dir + "/files.list").c_str(), "wb");
  if (list == nullptr) Die("cannot create " + dir + "/files.list");
  for (long i = 0; i < count; ++i) {
    const kestrune::testing::RandomDescription description =
        kestrune::testing::MakeRandomDescription(random);
    kestrune::MemoryBlockFiles files;
    for (const auto& [name, content] : description.blockFiles) files.Put(name, content);
    kestrune::Result<std::string> image = kestrune::BuildAyImage(description.script, files);
    if (!image.ok()) Die("a description did not build: " + image.status().message());
    std::string bytes = std::move(image).value();
    if (i % 10 == 9) Break(bytes, static_cast<int>(i / 10 % 6));
    char name[32];
    std::snprintf(name, sizeof name, "file%05ld.ay", i);
    const std::string path = dir + "/" + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
        std::fclose(file) != 0) {
      Die("cannot write " + path);
    }
    std::fprintf(list, "%s\n", path.c_str());
  }
  if (std::fclose(list) != 0) Die("cannot write the list");
  std::printf("%ld files in %s\n", count, dir.c_str());
  return 0;
}
