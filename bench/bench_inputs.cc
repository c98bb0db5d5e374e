#include "bench_inputs.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace kestrune::bench {
namespace {

constexpr std::array<std::string_view, 16> kWords = {
    "Kestrel", "Harbour", "Night",  "Run",    "Glass", "Engine", "Morning", "Static",
    "Fathom",  "Lantern", "Ribbon", "Circus", "Ember", "Quartz", "Tundra",  "Vapour",
};

std::string Hex4(std::uint64_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(value & 0xFFFF));
  return text;
}

std::string Word(Random& random) { return std::string(kWords[random.Below(kWords.size())]); }

// Two words. The draws are made one after the other: the operands of + may be evaluated in any
// order, and the same seed must give the same text with every compiler.
std::string TwoWords(Random& random) {
  std::string text = Word(random);
  text += ' ';
  text += Word(random);
  return text;
}

// A text that no other call with another `serial` gives.
std::string FreshText(std::uint64_t serial, Random& random) {
  std::string text = TwoWords(random);
  text += " No. ";
  text += std::to_string(serial);
  return text;
}

// minutes:seconds.tenths, with the minutes below `minutes` and the seconds from `seconds_from`
// below `seconds_from` + `seconds_span`.
std::string MinutesSeconds(Random& random, std::uint64_t minutes, std::uint64_t seconds_from,
                           std::uint64_t seconds_span) {
  std::string text = std::to_string(1 + random.Below(minutes));
  text += ':';
  text += std::to_string(seconds_from + random.Below(seconds_span));
  text += '.';
  text += std::to_string(random.Below(10));
  return text;
}

std::string TimeValue(Random& random) {
  switch (random.Below(4)) {
    case 0:
      return MinutesSeconds(random, 9, 10, 50);
    case 1:
      return std::to_string(250 + random.Below(30000));
    case 2:
      return std::string("$").append(Hex4(250 + random.Below(30000)));
    default:
      return std::string("0:").append(std::to_string(10 + random.Below(50)));
  }
}

// Emits lines until `limit` is reached; tells whether there is room for more.
class CountedSink {
 public:
  CountedSink(std::uint64_t limit, LineSink& out) : limit_(limit), out_(out) {}
  bool Room() const { return count_ < limit_; }
  std::uint64_t count() const { return count_; }
  void Line(const std::string& line) {
    if (count_ < limit_) {
      out_.Line(line);
      ++count_;
    }
  }

 private:
  std::uint64_t limit_;
  std::uint64_t count_ = 0;
  LineSink& out_;
};

}  // namespace

std::vector<std::string> MixBlockFileNames() {
  return {"player.bin", "music.bin", "drums.bin", "bass.bin", "lead.bin", "fx.bin"};
}

void GenerateMixScript(std::uint64_t lines, std::uint64_t seed, LineSink& out) {
  Random random(seed);
  CountedSink sink(lines, out);
  const std::vector<std::string> files = MixBlockFileNames();
  std::vector<std::string> recurring;
  for (int i = 0; i < 64; ++i) recurring.push_back(TwoWords(random));
  std::uint64_t fresh = 0;
  // One line in ten carries a new text: a text line takes a fresh one whenever fewer than a tenth
  // of the lines so far had one.
  auto text = [&]() {
    if (fresh * 10 < sink.count() + 1) return FreshText(fresh++, random);
    return recurring[random.Below(recurring.size())];
  };
  sink.Line("author = " + text());
  sink.Line("misc = Generated mix, seed " + std::to_string(seed));
  sink.Line("");
  while (sink.Room()) {
    sink.Line("newsong");
    sink.Line("name = " + text());
    if (random.Below(2) == 0) {
      const char* const key = random.Below(2) ? "author = " : "misc = ";
      sink.Line(key + text());
    }
    if (random.Below(4) == 0) sink.Line("Name = " + text());
    sink.Line("songlength = " + TimeValue(random));
    sink.Line("fadelength = " + TimeValue(random));
    sink.Line("stack = #" + Hex4(0x5B00 + random.Below(0xA000)));
    sink.Line("init = $" + Hex4(0x8000 + random.Below(0x4000)));
    sink.Line("interrupt = 0x" + Hex4(0x8000 + random.Below(0x4000)));
    sink.Line("hireg = " + std::to_string(random.Below(256)));
    sink.Line("loreg = " + std::to_string(random.Below(256)));
    const std::uint64_t blocks = 2 + random.Below(2);
    for (std::uint64_t b = 0; b < blocks; ++b) {
      sink.Line("codename = " + files[random.Below(files.size())]);
      sink.Line("codeaddress = #" + Hex4(0x4000 + 0x3000 * b + random.Below(0x800)));
    }
    if (random.Below(8) == 0) sink.Line("ripper = Ripped by the benchmark, " + text());
    sink.Line("");
  }
}

void GenerateDistinctScript(std::uint64_t lines, std::uint64_t seed, LineSink& out) {
  Random random(seed);
  CountedSink sink(lines, out);
  sink.Line("newsong");
  sink.Line("codename = distinct.bin");
  sink.Line("codeaddress = #8000");
  sink.Line("songlength = 3:00");
  for (std::uint64_t serial = 0; sink.Room(); ++serial) {
    sink.Line("name = " + FreshText(serial, random));
  }
}

namespace {

constexpr std::int64_t kSongs = 256;
constexpr std::int64_t kMaxReach = 32767;

// One block of a song: which file of `files` and where it is loaded.
struct PlannedBlock {
  std::size_t file;
  std::int64_t address;
};

void Require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "maximal module does not fit the format: %s\n", what);
    std::abort();
  }
}

}  // namespace

MaximalModule MakeMaximalModule(std::uint64_t seed) {
  Random random(seed);
  MaximalModule module;

  // Block files in order of first mention, which is the order of their data in the output.
  auto content = [&random](std::size_t size) {
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random.Next() & 0xFF);
    return bytes;
  };
  std::vector<BlockFile>& files = module.block_files;
  files.push_back({"player.bin", content(4096)});  // every song, at #8000
  files.push_back({"tune_000.bin", content(32)});  // song 0's own tune, at #C000
  files.push_back({"common.bin", content(6656)});  // every song, at #A000
  for (int song = 1; song < kSongs; ++song) {
    char name[24];  // room for any int: with the sanitizers g++ loses the bound of song
    std::snprintf(name, sizeof name, "tune_%03d.bin", song);
    files.push_back({name, content(32)});
  }
  files.push_back({"bank.bin", content(65535)});  // the last song only, at #0001
  const std::size_t bank = files.size() - 1;

  std::vector<std::vector<PlannedBlock>> songs(kSongs);
  for (std::size_t song = 0; song < songs.size(); ++song) {
    const std::size_t tune = song == 0 ? 1 : 2 + song;
    songs[song] = {{0, 0x8000}, {tune, 0xC000}, {2, 0xA000}};
  }
  songs.back().push_back({bank, 0x0001});

  auto long_text = [&random](std::string prefix, std::size_t length) {
    while (prefix.size() < length) prefix.append(" ").append(Word(random));
    prefix.resize(length);
    // The reader trims blanks around a value; a text cut after a word keeps its length anyway.
    if (prefix.back() == ' ') prefix.back() = '.';
    return prefix;
  };
  const std::string author = long_text("Kestrune benchmark composers:", 250);
  const std::string misc = long_text("Largest module the format holds:", 250);
  const std::string ripper = long_text("Ripped and rebuilt by the benchmark:", 600);
  std::vector<std::string> names;
  for (int song = 0; song < kSongs; ++song) {
    names.push_back(long_text("Song " + std::to_string(song) + ":", 48));
  }

  std::vector<std::string>& lines = module.script_lines;
  lines.push_back("author = " + author);
  lines.push_back("misc = " + misc);
  lines.push_back("ripper = " + ripper);
  lines.push_back("fileversion = 3");
  lines.push_back("playerversion = 3");
  lines.push_back("firstsong = 255");
  for (std::size_t song = 0; song < songs.size(); ++song) {
    lines.push_back("");
    lines.push_back("newsong");
    lines.push_back("name = " + names[song]);
    lines.push_back("songlength = " + MinutesSeconds(random, 20, 10, 40));
    lines.push_back("fadelength = " + std::to_string(50 + random.Below(400)));
    lines.push_back("hireg = " + std::to_string(random.Below(256)));
    lines.push_back("loreg = " + std::to_string(song));
    lines.push_back("stack = #" + Hex4(0x7F00 - 2 * song));
    lines.push_back("init = #8000");
    lines.push_back("interrupt = $" + Hex4(0x8003 + 3 * (song % 16)));
    for (const PlannedBlock& block : songs[song]) {
      lines.push_back("codename = " + files[block.file].name);
      lines.push_back("codeaddress = #" + Hex4(static_cast<std::uint64_t>(block.address)));
    }
  }

  // The layout, worked out here on its own, to be sure that every pointer is within reach and
  // every block within the address space; the program is held to the size it gives.
  std::int64_t block_count = 0;
  for (const auto& blocks : songs) block_count += static_cast<std::int64_t>(blocks.size());
  const std::int64_t lists = 20 + 24 * kSongs;
  std::int64_t cursor = lists + 6 * block_count + 2 * kSongs;
  const std::int64_t author_at = cursor;
  cursor += static_cast<std::int64_t>(author.size()) + 1;
  const std::int64_t misc_at = cursor;
  cursor += static_cast<std::int64_t>(misc.size()) + 1;
  Require(author_at - 12 <= kMaxReach && misc_at - 14 <= kMaxReach, "author or misc text");
  for (std::int64_t song = 0; song < kSongs; ++song) {
    Require(cursor - (20 + 4 * song) <= kMaxReach, "song name");
    cursor += static_cast<std::int64_t>(names[static_cast<std::size_t>(song)].size()) + 1;
  }
  cursor += static_cast<std::int64_t>(ripper.size());
  std::vector<std::int64_t> file_at;
  for (const BlockFile& file : files) {
    Require(file.content.size() <= 65535, "block file size");
    file_at.push_back(cursor);
    cursor += static_cast<std::int64_t>(file.content.size());
  }
  module.output_size = static_cast<std::uint64_t>(cursor);
  std::int64_t offset_field = lists + 4;
  for (const auto& blocks : songs) {
    for (const PlannedBlock& block : blocks) {
      Require(file_at[block.file] - offset_field <= kMaxReach, "block offset");
      Require(block.address + static_cast<std::int64_t>(files[block.file].content.size()) <= 65536,
              "address space");
      offset_field += 6;
    }
    offset_field += 2;
  }
  return module;
}

std::string JoinScript(const std::vector<std::string>& lines) {
  std::string script;
  for (const std::string& line : lines) script.append(line).append("\r\n");
  return script;
}

}  // namespace kestrune::bench
