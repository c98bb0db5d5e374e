// kestrune-check's whole inspection of any bytes, and both its outputs: whatever the bytes, the
// inspection ends, every song it keeps from libgme names a finding that is there, the text is
// printable ASCII in lines, the JSON is one valid line, and both stay bounded by the findings,
// songs, blocks and texts the file holds. Play and length results of every kind are filled in, so
// that their output is run too.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "check/inspect/check_input.h"
#include "check/report/json_report.h"
#include "check/report/text_report.h"
#include "format/ay_reader.h"
#include "fuzz_target.h"
#include "support/json_value.h"

namespace {

using kestrune::check::FileReport;
using kestrune::check::SongLength;
using kestrune::check::SongPlay;

// Results of every outcome, chosen by the song's number and the file's first byte.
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
      report.lengths[static_cast<std::size_t>(song)] =
          SongLength{static_cast<SongLength::End>(song / 2 % 4),
                     song * 7,
                     song * 11 + 1,
                     song % 4 == 0,
                     song * 13,
                     song,
                     song * 7 + 1,
                     song * 22 + 2,
                     song % 6 == 0,
                     45000};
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
      FUZZ_CHECK(inspection.findings[static_cast<std::size_t>(blocking)].song ==
                 static_cast<int>(song));
      FUZZ_CHECK(inspection.findings[static_cast<std::size_t>(blocking)].severity() ==
                 kestrune::check::Severity::kError);
    }
  }
  FillSongResults(report, size > 0 ? data[0] : 0);

  std::string text;
  kestrune::check::AppendTextReport(report, true, text);
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    FUZZ_CHECK(c == '\n' || (byte >= 0x20 && byte < 0x7F));
  }
  // The longest line is a finding's, under 512 characters, or a text's, each byte written in at
  // most 4 characters.
  FUZZ_CHECK(text.size() <= 512 * Items(report) + 4 * TextBytes(report));

  std::string json;
  kestrune::check::AppendJsonReport(report, json);
  FUZZ_CHECK(!json.empty() && json.back() == '\n');
  FUZZ_CHECK(json.find('\n') == json.size() - 1);
  FUZZ_CHECK(json.size() <= 1024 + 512 * Items(report) + 6 * TextBytes(report));
  const std::optional<kestrune::testing::JsonValue> parsed =
      kestrune::testing::ParseJson(std::string_view(json).substr(0, json.size() - 1));
  FUZZ_CHECK(parsed.has_value());
  FUZZ_CHECK(parsed->Find("songs")->array.size() == inspection.songs.size());
  return 0;
}
