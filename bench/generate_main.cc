// kestrune_bench_gen: writes the benchmark inputs.
//
//   kestrune_bench_gen mix LINES SEED DIR       DIR/mix_LINES.ini and its block files
//   kestrune_bench_gen distinct LINES SEED DIR  DIR/distinct_LINES.ini and distinct.bin
//   kestrune_bench_gen maximal SEED DIR         DIR/maximal.ini, its block files, and
//                                               DIR/maximal.blocks (the block files in output
//                                               order) and DIR/maximal.size (the output's size)
//
// The same arguments give the same bytes on every machine.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_inputs.h"

namespace {

using kestrune::bench::LineSink;

// Owns the open file from constructor to destructor. A failed open, write or close ends the
// program, so the generators, which return nothing, need no error checks of their own.
class FileLineSink : public LineSink {
 public:
  explicit FileLineSink(const std::string& path) : file_(std::fopen(path.c_str(), "wb")) {
    if (file_ == nullptr) Die("cannot create " + path);
    // The buffer size has to be set before the first write to the stream.
    std::setvbuf(file_, nullptr, _IOFBF, 1 << 20);
  }
  ~FileLineSink() override {
    // Closing flushes what is still buffered, so a full disk may show up only here.
    if (std::fclose(file_) != 0) Die("cannot write a script");
  }
  void Line(const std::string& line) override {
    // The file is opened in binary mode, so the two line-end bytes are written unchanged on every
    // platform.
    if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() ||
        std::fwrite("\r\n", 1, 2, file_) != 2) {
      Die("cannot write a script");
    }
  }

  // Static and public so that WriteFile can report its failures the same way, with exit status 1.
  [[noreturn]] static void Die(const std::string& what) {
    std::fprintf(stderr, "kestrune_bench_gen: %s\n", what.c_str());
    std::exit(1);
  }

 private:
  std::FILE* file_;
};

void WriteFile(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  // The order matters: a null file never reaches fwrite, and the close counts as part of the
  // write.
  if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
      std::fclose(file) != 0) {
    FileLineSink::Die("cannot write " + path);
  }
}

// Reads decimal only; text that does not start with a number gives 0.
std::uint64_t Number(const char* text) { return std::strtoull(text, nullptr, 10); }

int Usage() {
  std::fprintf(stderr,
               "usage: kestrune_bench_gen mix|distinct LINES SEED DIR\n"
               "       kestrune_bench_gen maximal SEED DIR\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string kind = argv[1];
  if ((kind == "mix" || kind == "distinct") && argc == 5) {
    const std::uint64_t lines = Number(argv[2]);
    const std::uint64_t seed = Number(argv[3]);
    const std::string dir = argv[4];
    // The count goes into the name as typed: 007 gives mix_007.ini although seven lines are
    // generated.
    const std::string script = dir + "/" + kind + "_" + argv[2] + ".ini";
    if (kind == "mix") {
      for (const std::string& name : kestrune::bench::MixBlockFileNames()) {
        WriteFile(dir + "/" + name, std::string(256, '\x76'));
      }
      // Leaving this block closes the script, so its path is printed below only once the file is
      // complete.
      FileLineSink out(script);
      kestrune::bench::GenerateMixScript(lines, seed, out);
    } else {
      // Four header lines plus at least one name line; a smaller count is refused before any file
      // is written.
      if (lines < 5) return Usage();
      WriteFile(dir + "/distinct.bin", std::string(1024, '\xC9'));
      FileLineSink out(script);
      kestrune::bench::GenerateDistinctScript(lines, seed, out);
    }
    std::printf("%s\n", script.c_str());
    return 0;
  }
  if (kind == "maximal" && argc == 4) {
    const std::string dir = argv[3];
    const kestrune::bench::MaximalModule module =
        kestrune::bench::MakeMaximalModule(Number(argv[2]));
    std::string order;
    for (const kestrune::bench::BlockFile& file : module.block_files) {
      WriteFile(dir + "/" + file.name, file.content);
      order.append(file.name).append("\n");
    }
    WriteFile(dir + "/maximal.blocks", order);
    WriteFile(dir + "/maximal.size", std::to_string(module.output_size) + "\n");
    WriteFile(dir + "/maximal.ini", kestrune::bench::JoinScript(module.script_lines));
    std::printf("%s/maximal.ini\n", dir.c_str());
    return 0;
  }
  // Reached by an unknown kind and by a known one with the wrong number of arguments.
  return Usage();
}
