// The script reader on arbitrary bytes: line splitting at several chunk sizes against a plain
// splitter, then every line into one module description, on past the lines that fail.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_target.h"
#include "model/module_description.h"
#include "script/line_errors.h"
#include "script/line_reader.h"
#include "script/script_line.h"

namespace {

using kestrune::ModuleDescription;

// The line rules in their plainest form: the input stops at the first byte 26, a CR ends a line
// and takes a LF right after it along, and a last line needs no line end.
std::vector<std::string> SplitLines(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find('\x1A'));
  std::vector<std::string> lines;
  std::size_t position = 0;
  while (position < bytes.size()) {
    const std::size_t cr = bytes.find('\r', position);
    if (cr == std::string_view::npos) {
      lines.emplace_back(bytes.substr(position));
      break;
    }
    lines.emplace_back(bytes.substr(position, cr - position));
    position = cr + 1;
    if (position < bytes.size() && bytes[position] == '\n') ++position;
  }
  return lines;
}

std::vector<std::string> ReadLines(std::string_view bytes, std::size_t chunk_size) {
  kestrune::MemoryByteSource source(bytes);
  kestrune::ScriptLineReader reader(source, chunk_size);
  std::vector<std::string> lines;
  std::string_view line;
  for (;;) {
    kestrune::Result<bool> more = reader.Next(&line);
    FUZZ_CHECK(more.ok());  // memory never fails to read
    if (!more.value()) return lines;
    lines.emplace_back(line);
  }
}

// What a failing line must leave as it was.
struct Snapshot {
  std::int64_t song_count;
  std::size_t stored_songs;
  std::int32_t author;
  std::int32_t misc;
  std::size_t ripper_size;
  std::uint8_t file_version;
  std::uint8_t player_version;
  std::uint8_t first_song;
  std::size_t blocks;
  std::uint16_t last_block_address;
  std::int32_t last_block_file;
  std::int32_t song_name;
  std::vector<std::uint16_t> song_fields;

  bool operator==(const Snapshot&) const = default;
};

Snapshot Take(ModuleDescription& module) {
  Snapshot snapshot{module.SongCount,
                    module.songs.size(),
                    module.AuthorIndex,
                    module.MiscIndex,
                    module.RipperText.size(),
                    module.fileVersion,
                    module.playerVersion,
                    module.firstSong,
                    0,
                    0,
                    -1,
                    0,
                    {}};
  if (module.SongCount == 0) return snapshot;
  const kestrune::SongDescriptor& song = module.CurrentSong();
  snapshot.blocks = song.blocks.size();
  if (!song.blocks.empty()) {
    snapshot.last_block_address = song.blocks.back().address;
    snapshot.last_block_file = song.blocks.back().fileIndex;
  }
  snapshot.song_name = song.nameIndex;
  snapshot.song_fields = {song.songLength, song.fadeLength, song.hiReg,    song.loReg,
                          song.stack,      song.init,       song.interrupt};
  return snapshot;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> lines = SplitLines(bytes);
  // Small chunks make lines and CR LF pairs straddle reads; the default takes the fast path.
  const std::size_t chunk_sizes[] = {1, 2 + size % 13, 1 << 17};
  for (const std::size_t chunk_size : chunk_sizes)
    FUZZ_CHECK(ReadLines(bytes, chunk_size) == lines);

  ModuleDescription module;
  kestrune::ResetModule(module);
  for (const std::string& line : lines) {
    const Snapshot before = Take(module);
    const kestrune::Status status = kestrune::ParseScriptLine(module, line);
    FUZZ_CHECK(module.songs.size() <= static_cast<std::size_t>(kestrune::kMaxSongs) + 1);
    FUZZ_CHECK(module.SongCount == before.song_count ||
               (status.ok() && module.SongCount == before.song_count + 1));
    if (status.ok()) continue;
    FUZZ_CHECK(status.kind() == kestrune::FailureKind::kLine);
    // A line error: kBadLineStructure is the first code and kBadTime the last.
    FUZZ_CHECK(status.code() >= static_cast<int>(kestrune::LineErrorCode::kBadLineStructure) &&
               status.code() <= static_cast<int>(kestrune::LineErrorCode::kBadTime));
    FUZZ_CHECK(status.message() ==
               kestrune::LineErrorMessage(static_cast<kestrune::LineErrorCode>(status.code())));
    FUZZ_CHECK(Take(module) == before);
  }
  return 0;
}
