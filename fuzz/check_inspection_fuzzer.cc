// kestrune-check's whole inspection of any bytes, and both its outputs: whatever the bytes, the
// inspection ends, every song it keeps from libgme names a finding that is there, the text is
// printable ASCII in lines, the JSON is one valid line, and both stay bounded by the findings,
// songs, blocks and texts the file holds. Play and length results of every kind are filled in, so
// that their output is run too.
//
// The outputs are made of the file's first songs only, as many as kFormattedBytes of output
// hold (one at least). A report is linear in its songs, but 2 KiB of input can declare 256 songs
// that all show the same long name: a report of megabytes, which the outputs and the JSON reader
// took whole for each input (20 to 40 runs a second). The inspection runs on the whole file; the
// songs left out are of the same kind as those kept, so every formatter still runs.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "check/inspect/check_input.h"
#include "check/report/json_report.h"
#include "check/report/text_report.h"
#include "format/ay_reader.h"
#include "fuzz_target.h"
#include "support/json_value.h"

namespace {

using kestrune::check::FileReport;
using kestrune::check::Finding;
using kestrune::check::SongEnd;
using kestrune::check::SongLength;
using kestrune::check::SongPlay;

// The outputs take the first kFormattedBlocks blocks of each song kept, and the songs from the
// first as long as their part of the outputs stays within about kFormattedBytes (one song at
// least): a run then costs a millisecond or so under the sanitizers.
constexpr std::size_t kFormattedBlocks = 8;
constexpr std::size_t kFormattedBytes = 4 * 1024;

// An upper estimate of what both outputs write for a song: its lines and JSON members, its
// blocks' and its name's bytes, escaped in at most 4 and 6 characters each.
std::size_t SongOutputBytes(const kestrune::AySong& song) {
  return 1024 + 256 * std::min(song.blocks.size(), kFormattedBlocks) + 10 * song.name.bytes.size();
}

// How many of the file's songs, from the first, the outputs are made of.
std::size_t FormattedSongs(const kestrune::check::Inspection& inspection) {
  if (!inspection.read.file) return 0;
  const auto& songs = inspection.read.file->songs;
  std::size_t bytes = 0;
  std::size_t count = 0;
  while (count < songs.size() &&
         (count == 0 || bytes + SongOutputBytes(songs[count]) <= kFormattedBytes)) {
    bytes += SongOutputBytes(songs[count]);
    ++count;
  }
  return count;
}

// The report cut to its first `count` songs, each to its first kFormattedBlocks blocks, with the
// findings of the file and of what is kept, and every song's blocking finding (renumbered). The
// findings are kept in place and the blocking ones looked up among the few there are: tables
// over the tens of thousands of findings cost more than the rest of the cut.
void KeepFirstSongs(FileReport& report, std::size_t count) {
  kestrune::check::Inspection& inspection = *report.inspection;
  if (!inspection.read.file) return;
  auto& songs = inspection.read.file->songs;
  if (count < songs.size()) {
    songs.erase(songs.begin() + static_cast<std::ptrdiff_t>(count), songs.end());
    inspection.songs.erase(inspection.songs.begin() + static_cast<std::ptrdiff_t>(count),
                           inspection.songs.end());
  }
  std::vector<int> blocking;  // the findings that block a song kept, each once, in order
  for (std::size_t i = 0; i < songs.size(); ++i) {
    kestrune::check::InspectedSong& inspected = inspection.songs[i];
    if (inspected.blockingFinding >= 0) blocking.push_back(inspected.blockingFinding);
    if (songs[i].blocks.size() <= kFormattedBlocks) continue;
    songs[i].blocks.resize(kFormattedBlocks);
    inspected.blocks.resize(kFormattedBlocks);
    inspected.libgmeBlocks = std::min(inspected.libgmeBlocks, kFormattedBlocks);
  }
  std::sort(blocking.begin(), blocking.end());
  blocking.erase(std::unique(blocking.begin(), blocking.end()), blocking.end());
  std::vector<int> blocking_kept_as(blocking.size(), -1);
  std::vector<Finding>& findings = inspection.findings;
  std::size_t kept = 0;
  std::size_t next_blocking = 0;
  for (std::size_t k = 0; k < findings.size(); ++k) {
    const bool blocks_a_song =
        next_blocking < blocking.size() && blocking[next_blocking] == static_cast<int>(k);
    if (blocks_a_song) blocking_kept_as[next_blocking++] = static_cast<int>(kept);
    if (!blocks_a_song && (findings[k].song >= static_cast<int>(songs.size()) ||
                           findings[k].block >= static_cast<int>(kFormattedBlocks))) {
      continue;
    }
    if (kept != k) findings[kept] = std::move(findings[k]);
    ++kept;
  }
  findings.erase(findings.begin() + static_cast<std::ptrdiff_t>(kept), findings.end());
  for (kestrune::check::InspectedSong& song : inspection.songs) {
    if (song.blockingFinding < 0) continue;
    const auto at = std::lower_bound(blocking.begin(), blocking.end(), song.blockingFinding);
    song.blockingFinding = blocking_kept_as[static_cast<std::size_t>(at - blocking.begin())];
  }
}

// Results of every outcome, chosen by the song's number and the file's first byte, so that the
// few songs kept show each of them across inputs.
void FillSongResults(FileReport& report, unsigned char choice) {
  const int songs = report.SongCount();
  report.play.resize(static_cast<std::size_t>(songs));
  report.lengths.resize(static_cast<std::size_t>(songs));
  for (int song = 0; song < songs; ++song) {
    SongPlay& play = report.play[static_cast<std::size_t>(song)];
    const int kind = (song + choice) % 5;
    play.outcome = static_cast<SongPlay::Outcome>(kind);
    play.warning = kind == 2               ? "File data missing"
                   : kind == 1 && song % 2 ? "Missing file data"
                                           : "";
    play.sounds = song % 3 != 0;
    play.levelDbfs = play.sounds ? -12.5 - song : -std::numeric_limits<double>::infinity();
    play.toneHz = song % 4 == 0 ? 0.0 : 440.0 + song;
    if (song % 2 == 0) {
      // song is below 256 (the song table's count): every field takes its value.
      const auto frames = static_cast<std::uint32_t>(song);
      SongLength& length = report.lengths[static_cast<std::size_t>(song)].emplace();
      length.end = static_cast<SongEnd>((frames / 2 + choice) % 4);
      length.introFrames = frames * 7;
      length.loopFrames = frames * 11 + 1;
      length.exact = song % 4 == 0;
      length.suggestedLengthFrames = static_cast<std::uint16_t>(frames * 13);
      length.suggestedFadeFrames = static_cast<std::uint16_t>(frames);
      length.machineIntroFrames = frames * 7 + 1;
      length.machineLoopFrames = frames * 22 + 2;
      length.suggestionClamped = song % 6 == 0;
      length.windowFrames = 45000;
    }
  }
}

std::size_t Items(const FileReport& report) {
  std::size_t items = 1;
  if (report.inspection) {
    items += report.inspection->findings.size();
    for (const auto& song : report.inspection->songs) items += 8 + song.blocks.size();
  }
  return items;
}

// The bytes of the texts the outputs show whole, each time it is shown: the author, misc and
// ripper texts and every song's name, which songs may share.
std::size_t TextBytes(const FileReport& report) {
  if (!report.inspection || !report.inspection->read.file) return 0;
  const kestrune::AyFile& file = *report.inspection->read.file;
  std::size_t bytes = file.author.bytes.size() + file.misc.bytes.size() + file.ripper.size();
  for (const kestrune::AySong& song : file.songs) bytes += song.name.bytes.size();
  return bytes;
}

// Whether `text` is printable ASCII and line ends only. Eight characters are tested at once, and
// one by one only where a line ends or something else stands among them: a test per character
// of the report, each traced by the fuzzer, cost as much as writing the report.
bool PrintableLines(std::string_view text) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHighs = 0x8080808080808080;
  std::size_t at = 0;
  for (; text.size() - at >= 8; at += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + at, sizeof word);
    // High bits for a byte below 0x20 and for a byte of 0x7F or more (and perhaps for others).
    const std::uint64_t suspect =
        ((word - kOnes * 0x20) & ~word) | word | ((word & ~kHighs) + kOnes);
    if ((suspect & kHighs) == 0) continue;
    for (std::size_t k = at; k < at + 8; ++k) {
      const auto byte = static_cast<unsigned char>(text[k]);
      if (byte != '\n' && (byte < 0x20 || byte >= 0x7F)) return false;
    }
  }
  for (; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte != '\n' && (byte < 0x20 || byte >= 0x7F)) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  FileReport report = kestrune::check::CheckBytes("fuzz.ay", bytes);
  FUZZ_CHECK(report.inspection);
  const kestrune::check::Inspection& inspection = *report.inspection;
  for (std::size_t song = 0; song < inspection.songs.size(); ++song) {
    const int blocking = inspection.songs[song].blockingFinding;
    FUZZ_CHECK(blocking < static_cast<int>(inspection.findings.size()));
    if (blocking >= 0) {
      // The song's own finding, or the song table libgme refuses the whole file for.
      const Finding& reason = inspection.findings[static_cast<std::size_t>(blocking)];
      FUZZ_CHECK(reason.song == static_cast<int>(song) ||
                 (reason.song == Finding::kNone &&
                  reason.kind == kestrune::check::FindingKind::kSongCountOutOfRange));
      FUZZ_CHECK(reason.severity() == kestrune::check::Severity::kError);
    }
  }
  KeepFirstSongs(report, FormattedSongs(inspection));
  FillSongResults(report, size > 0 ? data[0] : 0);

  // The outputs' buffers are kept from one input to the next: grown afresh each time, they were
  // a dozen allocations an input, each filled by the sanitizer.
  static std::string text;
  text.clear();
  kestrune::check::AppendTextReport(report, true, text);
  FUZZ_CHECK(PrintableLines(text));
  // The longest line is a finding's, under 512 characters, or a text's, each byte written in at
  // most 4 characters.
  FUZZ_CHECK(text.size() <= 512 * Items(report) + 4 * TextBytes(report));

  static std::string json;
  json.clear();
  kestrune::check::AppendJsonReport(report, json);
  FUZZ_CHECK(!json.empty() && json.back() == '\n');
  FUZZ_CHECK(json.find('\n') == json.size() - 1);
  FUZZ_CHECK(json.size() <= 1024 + 512 * Items(report) + 6 * TextBytes(report));
  // Read back as strictly as whole, but kept only down to the top's members, the songs counted:
  // the rest of the tree was most of a small input's run, and nothing here reads it.
  const std::optional<kestrune::testing::JsonValue> parsed =
      kestrune::testing::ParseJsonShallow(std::string_view(json).substr(0, json.size() - 1), 1);
  FUZZ_CHECK(parsed.has_value());
  const kestrune::testing::JsonValue* songs = parsed->Find("songs");
  FUZZ_CHECK(songs != nullptr && songs->type == kestrune::testing::JsonValue::Type::kArray);
  FUZZ_CHECK(songs->length == inspection.songs.size());
  return 0;
}
