/*
 * Turns a play result and a WAV rendering into lines of text followed by free text, and reads them
 * back. Both decoders cut off a fixed number of lines with SplitFields, then take the fields by
 * position, so an encoder and its decoder must keep the same order. The warning goes last because
 * it is taken as everything that is left and may therefore hold newlines.
 */
#include "check/jobs/play_messages.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace kestrune::check {
namespace {

// 17 significant digits bring a finite double back unchanged: 0.1 travels as 0.10000000000000001.
std::string Number(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// Splits `bytes` into `count` lines and the rest after them.
bool SplitFields(std::string_view bytes, std::size_t count, std::vector<std::string>* fields,
                 std::string_view* rest) {
  fields->clear();
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t end = bytes.find('\n');
    // Even the last counted line needs its newline; the rest after it may be empty.
    if (end == std::string_view::npos) return false;
    fields->emplace_back(bytes.substr(0, end));
    bytes.remove_prefix(end + 1);
  }
  *rest = bytes;
  return true;
}

bool ParseNumber(const std::string& text, double* value) {
  char* end = nullptr;
  *value = std::strtod(text.c_str(), &end);
  // strtod stops at the first character it cannot use, so "3.5x" is refused by its end. Empty text
  // needs its own test, as there the end equals the start.
  return !text.empty() && end == text.c_str() + text.size();
}

}  // namespace

std::string EncodeSongPlay(const SongPlay& play) {
  return std::to_string(static_cast<int>(play.outcome)) + "\n" + (play.sounds ? "1" : "0") + "\n" +
         Number(play.levelDbfs) + "\n" + Number(play.toneHz) + "\n" + play.warning;
}

std::optional<SongPlay> DecodeSongPlay(std::string_view bytes) {
  std::vector<std::string> fields;
  std::string_view rest;
  if (!SplitFields(bytes, 4, &fields, &rest)) return std::nullopt;
  SongPlay play;
  // These digits must match the enum values that EncodeSongPlay casts to int.
  if (fields[0] == "1") {
    play.outcome = SongPlay::Outcome::kStarted;
  } else if (fields[0] == "2") {
    play.outcome = SongPlay::Outcome::kRefused;
  } else {
    return std::nullopt;
  }
  play.sounds = fields[1] == "1";
  if (!ParseNumber(fields[2], &play.levelDbfs) || !ParseNumber(fields[3], &play.toneHz)) {
    return std::nullopt;
  }
  play.warning.assign(rest);
  return play;
}

std::string EncodeWavRendering(const WavRendering& rendering) {
  std::string error = rendering.error;
  // A newline in the error would end its line early and push the remainder into the warning.
  for (char& c : error) {
    if (c == '\n') c = ' ';
  }
  return std::string(rendering.started ? "1" : "0") + "\n" + Number(rendering.seconds) + "\n" +
         error + "\n" + rendering.warning;
}

std::optional<WavRendering> DecodeWavRendering(std::string_view bytes) {
  std::vector<std::string> fields;
  std::string_view rest;
  if (!SplitFields(bytes, 3, &fields, &rest)) return std::nullopt;
  WavRendering rendering;
  if (fields[0] != "0" && fields[0] != "1") return std::nullopt;
  rendering.started = fields[0] == "1";
  if (!ParseNumber(fields[1], &rendering.seconds)) return std::nullopt;
  rendering.error = fields[2];
  rendering.warning.assign(rest);
  return rendering;
}

}  // namespace kestrune::check
