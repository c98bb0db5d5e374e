/*
 * Writes a file's report as one JSON object on a line, and the table of finding rules as one
 * object a line. A JsonWriter appends straight to the caller's string and keeps a single flag that
 * decides where commas go. The Write functions share that writer, so they must leave the flag
 * ready for the next member. Values the file does not give are mostly written as null, which keeps
 * the set of keys steady; a song's length and the play array are left out when the report holds no
 * results for them.
 */
#include "check/report/json_report.h"

#include <array>
#include <cmath>
#include <string_view>

#include "base/notation.h"
#include "check/report/append_format.h"

namespace kestrune::check {
namespace {

// Writes the names and separators of one object or array: the first member opens it with no
// comma before it.
class JsonWriter {
 public:
  explicit JsonWriter(std::string& out) : out_(out) {}

  void Open(char bracket) {
    out_ += bracket;
    first_ = true;
  }
  void Close(char bracket) {
    out_ += bracket;
    // The closed object or array is itself a finished value, so whatever follows it in the
    // enclosing one needs a comma. That is why one flag is enough at any depth.
    first_ = false;
  }
  // Begins a member of an object: `"name":`.
  void Key(std::string_view name) {
    Comma();
    out_ += '"';
    out_.append(name);
    out_.append("\":");
    first_ = true;  // the value follows without a comma
  }
  // Begins an element of an array.
  void Element() {
    Comma();
    first_ = true;
  }
  void Number(std::string_view name, std::int64_t value) {
    Key(name);
    AppendDecimal(out_, value);
    first_ = false;
  }
  void Null(std::string_view name) {
    Key(name);
    out_ += "null";
    first_ = false;
  }
  void Bool(std::string_view name, bool value) {
    Key(name);
    out_ += value ? "true" : "false";
    first_ = false;
  }
  void String(std::string_view name, std::string_view bytes) {
    Key(name);
    AppendJsonString(out_, bytes);
    first_ = false;
  }
  // One decimal; null for a value that is not finite (the level of silence).
  void Decimal(std::string_view name, double value) {
    // AppendFixed would write "-inf" for silence, which is not a JSON number.
    if (!std::isfinite(value)) return Null(name);
    Key(name);
    AppendFixed(out_, value, 1);
    first_ = false;
  }
  // For a value written by hand after Key or Element. ValueWritten must follow it, or the next
  // member gets no comma.
  std::string& out() { return out_; }
  void ValueWritten() { first_ = false; }

 private:
  void Comma() {
    if (!first_) out_ += ',';
  }

  std::string& out_;
  // True while the next thing written needs no comma: right after a bracket is opened, and right
  // after Key or Element.
  bool first_ = true;
};

// An absent text is null, while one that is present but empty is "".
void WriteText(JsonWriter& json, std::string_view name, const AyText& text) {
  if (text.present) {
    json.String(name, text.bytes);
  } else {
    json.Null(name);
  }
}

// The song's length as the search found it; null for a song not measured (its findings say why).
void WriteLength(JsonWriter& json, const std::optional<SongLength>& found) {
  if (!found) return json.Null("length");
  const SongLength& length = *found;
  json.Key("length");
  json.Open('{');
  json.String("end", SongEndName(length.end));
  json.Number("intro_frames", length.introFrames);
  json.Number("loop_frames", length.loopFrames);
  json.Bool("exact", length.exact);
  json.Number("suggested_length_frames", length.suggestedLengthFrames);
  json.Number("suggested_fade_frames", length.suggestedFadeFrames);
  json.Number("machine_intro_frames", length.machineIntroFrames);
  json.Number("machine_loop_frames", length.machineLoopFrames);
  json.Number("heard_intro_frames", length.heardIntroFrames);
  // A heard loop of zero frames is written as null; the other counts are written as numbers even
  // when zero.
  if (length.heardLoopFrames == 0) {
    json.Null("heard_loop_frames");
  } else {
    json.Number("heard_loop_frames", length.heardLoopFrames);
  }
  json.Bool("suggestion_clamped", length.suggestionClamped);
  // The lines to put into the song's part of a script, in the script's notation.
  json.String("songlength", TimeValue(length.suggestedLengthFrames));
  json.String("fadelength", TimeValue(length.suggestedFadeFrames));
  json.Close('}');
}

void WriteSong(JsonWriter& json, const FileReport& report, std::size_t index) {
  const AySong& song = report.inspection->read.file->songs[index];
  json.Element();
  json.Open('{');
  json.Number("index", static_cast<std::int64_t>(index));
  WriteText(json, "name", song.name);
  // Keeps the key and writes null when the part holding the value is absent, so that a default in
  // the struct does not pass for a value of the file.
  const auto number_or_null = [&](std::string_view name, bool present, std::int64_t value) {
    if (present) {
      json.Number(name, value);
    } else {
      json.Null(name);
    }
  };
  const bool data = song.dataPosition.has_value();
  number_or_null("length_frames", data, song.data.songLength);
  number_or_null("fade_frames", data, song.data.fadeLength);
  number_or_null("hi_reg", data, song.data.hiReg);
  number_or_null("lo_reg", data, song.data.loReg);
  // Tested apart from the data: a song can have lengths and registers and still get null for
  // stack, init and interrupt.
  const bool points = song.pointsPosition.has_value();
  number_or_null("stack", points, song.points.stack);
  number_or_null("init", points, song.points.init);
  number_or_null("interrupt", points, song.points.interrupt);
  json.Key("blocks");
  json.Open('[');
  for (const AyBlock& block : song.blocks) {
    json.Element();
    json.Open('{');
    json.Number("address", block.entry.address);
    json.Number("length", block.entry.length);
    json.Number("file_offset", block.dataPosition);
    json.Close('}');
  }
  json.Close(']');
  // Without an entry for this index the key is left out; with an empty entry WriteLength writes
  // null.
  if (index < report.lengths.size()) WriteLength(json, report.lengths[index]);
  json.Close('}');
}

// The meaning of a rule as a piece of a JSON string.
const std::string& EscapedMeaning(FindingKind kind) {
  // Filled on the first call by one pass over AllRules and kept for the rest of the run. The kinds
  // serve as indexes, so a rule's kind must lie below kFindingKindCount.
  static const std::array<std::string, kFindingKindCount> kMeanings = [] {
    std::array<std::string, kFindingKindCount> meanings;
    for (const FindingRule& rule : AllRules()) {
      AppendJsonEscaped(meanings[static_cast<std::size_t>(rule.kind)], rule.meaning);
    }
    return meanings;
  }();
  return kMeanings[static_cast<std::size_t>(kind)];
}

// The members a finding and its row of the table share: code, severity, players.
void WriteRule(JsonWriter& json, const FindingRule& rule) {
  json.String("code", rule.code);
  json.String("severity", SeverityName(rule.severity));
  json.Key("players");
  json.Open('[');
  for (int bit = 0; bit < kPlayerCount; ++bit) {
    // Bit n of the mask stands for the player PlayerName(n): a mask of 5 selects 0 and 2.
    if ((rule.players & (1u << bit)) == 0) continue;
    json.Element();
    AppendJsonString(json.out(), PlayerName(bit));
    json.ValueWritten();
  }
  json.Close(']');
}

void WriteFinding(JsonWriter& json, const Finding& finding) {
  const FindingRule& rule = finding.rule();
  json.Element();
  json.Open('{');
  WriteRule(json, rule);
  if (finding.position == Finding::kNoPosition) {
    json.Null("position");
  } else {
    json.Number("position", finding.position);
  }
  // The place is plain; the meanings are escaped once for the whole run.
  json.Key("message");
  // The message is assembled in place between quotes written by hand, so its pieces must arrive
  // escaped. Passing the finished text to AppendJsonString instead would escape the meaning a
  // second time.
  std::string& out = json.out();
  out += '"';
  AppendFindingMessageWith(
      finding, out, [&](std::string& text) { text += EscapedMeaning(finding.kind); },
      [&](std::string& text) { AppendJsonEscaped(text, finding.detail); });
  out += '"';
  json.ValueWritten();
  json.Close('}');
}

// All outcomes write the same four keys. A null for starts means that playing gave no answer: the
// song was not played, crashed libgme or ran into the time limit.
void WritePlay(JsonWriter& json, const SongPlay& play) {
  json.Element();
  json.Open('{');
  switch (play.outcome) {
    case SongPlay::Outcome::kStarted:
      json.Bool("starts", true);
      if (play.warning.empty()) {
        json.Null("warning");
      } else {
        json.String("warning", play.warning);
      }
      json.Decimal("level_dbfs", play.levelDbfs);
      // Silence and a sound with no tone at the start both give null here; level_dbfs tells them
      // apart.
      if (play.sounds && play.toneHz > 0) {
        json.Decimal("tone_hz", play.toneHz);
      } else {
        json.Null("tone_hz");
      }
      break;
    case SongPlay::Outcome::kRefused:
      json.Bool("starts", false);
      // PlaySong puts the reason for a refusal into warning, so this is the error and not a mere
      // remark.
      json.String("warning", play.warning);
      json.Null("level_dbfs");
      json.Null("tone_hz");
      break;
    case SongPlay::Outcome::kNotPlayed:
    case SongPlay::Outcome::kCrashed:
    case SongPlay::Outcome::kHung:
      json.Null("starts");
      json.Null("warning");
      json.Null("level_dbfs");
      json.Null("tone_hz");
      break;
  }
  json.Close('}');
}

}  // namespace

void AppendJsonReport(const FileReport& report, std::string& out,
                      const SongAppended& song_appended) {
  JsonWriter json(out);
  json.Open('{');
  json.String("file", report.path);
  // Null without an inspection, or when the inspection holds no file. The header keys are then
  // written as null and songs becomes an empty array, while the findings below still say what went
  // wrong.
  const AyFile* file =
      report.inspection && report.inspection->read.file ? &*report.inspection->read.file : nullptr;
  if (file != nullptr) {
    json.Number("file_version", file->header.fileVersion);
    json.Number("player_version", file->header.playerVersion);
    json.Number("first_song", file->header.firstSong);
    WriteText(json, "author", file->author);
    WriteText(json, "misc", file->misc);
    if (file->ripper.empty()) {
      json.Null("ripper");
    } else {
      json.String("ripper", file->ripper);
    }
  } else {
    for (const std::string_view name :
         {"file_version", "player_version", "first_song", "author", "misc", "ripper"}) {
      json.Null(name);
    }
  }
  json.Key("songs");
  json.Open('[');
  if (file != nullptr) {
    for (std::size_t i = 0; i < file->songs.size(); ++i) {
      WriteSong(json, report, i);
      // The object is still open at this point, so out ends inside the songs array. The writer
      // holds a reference to out and a flag but no offset into it.
      if (song_appended) song_appended();
    }
  }
  json.Close(']');
  json.Key("findings");
  json.Open('[');
  ForEachFinding(report, [&](const Finding& finding) { WriteFinding(json, finding); });
  json.Close(']');
  // Left out when there are no play results, which a reader can tell from an array of songs that
  // were not played.
  if (!report.play.empty()) {
    json.Key("play");
    json.Open('[');
    for (const SongPlay& play : report.play) WritePlay(json, play);
    json.Close(']');
  }
  json.Close('}');
  out += '\n';
}

std::string JsonFindingsTable() {
  std::string out;
  for (const FindingRule& rule : AllRules()) {
    // A new writer for each row, because its flag starts out true: the lines are separate objects
    // with no comma between them.
    JsonWriter json(out);
    json.Open('{');
    WriteRule(json, rule);
    json.String("meaning", rule.meaning);
    json.Close('}');
    out += '\n';
  }
  return out;
}

}  // namespace kestrune::check
