// Writes the .ay image of every script given that builds, with the fuzz targets' block files, into
// a folder: the starting inputs of the reader's fuzz runs and of its corpus test, made afresh
// rather than kept as binaries. Usage: make_ay_seeds OUT_FOLDER SCRIPT_OR_FOLDER...
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "builder/pipeline.h"
#include "fuzz_block_files.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_ay_seeds OUT_FOLDER SCRIPT...\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::filesystem::create_directories(out);
  std::vector<std::filesystem::path> scripts;
  for (int i = 2; i < argc; ++i) {
    if (!std::filesystem::is_directory(argv[i])) {
      scripts.emplace_back(argv[i]);
      continue;
    }
    for (const auto& entry : std::filesystem::directory_iterator(argv[i])) {
      if (entry.is_regular_file()) scripts.push_back(entry.path());
    }
  }
  int written = 0;
  for (const std::filesystem::path& path : scripts) {
    std::ifstream in(path, std::ios::binary);
    const std::string script((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
    const kestrune::Result<std::string> image = kestrune::BuildAyImage(script, ServedBlockFiles());
    if (!image.ok()) continue;
    std::ofstream file(out / (path.filename().string() + ".ay"), std::ios::binary);
    file << image.value();
    if (!file) {
      std::fprintf(stderr, "make_ay_seeds: cannot write into %s\n", out.string().c_str());
      return 1;
    }
    ++written;
  }
  std::printf("%d images\n", written);
  return 0;
}
