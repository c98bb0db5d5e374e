// Deterministic inputs for the benchmarks: description scripts of a given number of lines and the
// largest module that the file format can hold, with its block files.
#ifndef KESTRUNE_BENCH_BENCH_INPUTS_H_
#define KESTRUNE_BENCH_BENCH_INPUTS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "support/split_mix64.h"

namespace kestrune::bench {

using Random = kestrune::testing::SplitMix64;

// Where the generated lines go; every line gets the script's CR LF line end.
class LineSink {
 public:
  virtual ~LineSink() = default;
  virtual void Line(const std::string& line) = 0;
};

class StringLineSink : public LineSink {
 public:
  void Line(const std::string& line) override { lines.push_back(line); }
  std::vector<std::string> lines;
};

// A realistic script of exactly `lines` lines: songs of about a dozen lines each (name, lengths,
// registers, points, two or three blocks from a small set of block files, now and then an author,
// misc or ripper line and a blank line), with one line in ten carrying a text never seen before.
// A script of more than a few thousand lines describes more than 256 songs, so the program reads
// all of it and then refuses it for its song count: what it costs is the reading.
void GenerateMixScript(std::uint64_t lines, std::uint64_t seed, LineSink& out);

// The block files that a mixed script names, all in the working folder.
std::vector<std::string> MixBlockFileNames();

// A valid script of exactly `lines` lines (at least 5) in which every line from the fifth on
// interns a new distinct text: one song with one block from "distinct.bin", then one "name" line
// after another, each with a text of its own. The last name is the one written.
void GenerateDistinctScript(std::uint64_t lines, std::uint64_t seed, LineSink& out);

// A block file with its content.
struct BlockFile {
  std::string name;
  std::string content;
};

// The largest module the file format holds: 256 songs with three or four blocks each, long texts,
// a ripper text, a player and a data file shared by every song, a small tune file per song and
// last a memory bank of 65535 bytes, the biggest block file there may be, placed as far on as the
// 32767-byte reach of the pointers allows.
struct MaximalModule {
  std::vector<std::string> script_lines;
  std::vector<BlockFile> block_files;  // in the order in which the output holds them
  std::uint64_t output_size = 0;       // the size of the .ay file it gives
};

MaximalModule MakeMaximalModule(std::uint64_t seed);

// The lines joined with CR LF after each.
std::string JoinScript(const std::vector<std::string>& lines);

}  // namespace kestrune::bench

#endif  // KESTRUNE_BENCH_BENCH_INPUTS_H_
