/*
 * Writes a song job as key=value lines followed by the file's raw bytes, and reads it back. The
 * decoder eats the view from the front, one line per field, so the keys must come in exactly the
 * order in which the encoder writes them. A missing, misplaced or malformed field makes the whole
 * job unreadable.
 */
#include "check/jobs/song_job.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace kestrune::check {
namespace {

// Reads the line "key=value" at the front of `bytes` into `value`.
bool TakeField(std::string_view* bytes, std::string_view key, std::string_view* value) {
  const std::size_t end = bytes->find('\n');
  if (end == std::string_view::npos) return false;
  const std::string_view line = bytes->substr(0, end);
  // The size test comes first so that line[key.size()] exists. The test for '=' keeps a longer key
  // from matching: "songs=1" is no "song" field. An empty value passes here and is left to the
  // caller.
  if (line.size() <= key.size() || line.substr(0, key.size()) != key || line[key.size()] != '=') {
    return false;
  }
  *value = line.substr(key.size() + 1);
  bytes->remove_prefix(end + 1);
  return true;
}

template <typename Number>
bool TakeNumber(std::string_view* bytes, std::string_view key, Number* number) {
  std::string_view text;
  if (!TakeField(bytes, key, &text)) return false;
  const std::from_chars_result read =
      std::from_chars(text.data(), text.data() + text.size(), *number);
  // from_chars reports overflow and empty text through ec, but stops quietly at the "x" of "12x",
  // which only the pointer shows.
  return read.ec == std::errc() && read.ptr == text.data() + text.size();
}

}  // namespace

std::string EncodeSongJob(const SongJob& job) {
  char seconds[64];
  std::snprintf(seconds, sizeof seconds, "%.17g", job.seconds);
  std::string text = job.kind == SongJob::Kind::kPlay ? "job=play\n" : "job=length\n";
  text += "song=" + std::to_string(job.song) + "\n";
  text += std::string("seconds=") + seconds + "\n";
  text += "frame-tstates=" + std::to_string(job.frameTstates) + "\n";
  text += "window-frames=" + std::to_string(job.windowFrames) + "\n";
  text += "silence-frames=" + std::to_string(job.silenceFrames) + "\n";
  text += "loops=" + std::to_string(job.loops) + "\n";
  text += "fade-frames=" + std::to_string(job.fadeFrames) + "\n";
  text += "bytes=" + std::to_string(job.bytes.size()) + "\n";
  return text + job.bytes;
}

std::optional<SongJob> DecodeSongJob(std::string_view bytes) {
  SongJob job;
  std::string_view kind;
  if (!TakeField(&bytes, "job", &kind)) return std::nullopt;
  if (kind == "play") {
    job.kind = SongJob::Kind::kPlay;
  } else if (kind == "length") {
    job.kind = SongJob::Kind::kLength;
  } else {
    return std::nullopt;
  }
  std::string_view seconds;
  std::size_t size = 0;
  // The operands run in order and stop at the first failure. Once the "bytes" line is taken, only
  // the file is left, so its size must match exactly: a job that announces 100 bytes and carries
  // 99 is refused.
  if (!TakeNumber(&bytes, "song", &job.song) || job.song < 0 ||
      !TakeField(&bytes, "seconds", &seconds) ||
      !TakeNumber(&bytes, "frame-tstates", &job.frameTstates) ||
      !TakeNumber(&bytes, "window-frames", &job.windowFrames) ||
      !TakeNumber(&bytes, "silence-frames", &job.silenceFrames) ||
      !TakeNumber(&bytes, "loops", &job.loops) ||
      !TakeNumber(&bytes, "fade-frames", &job.fadeFrames) || !TakeNumber(&bytes, "bytes", &size) ||
      size != bytes.size()) {
    return std::nullopt;
  }
  // strtod needs a terminated string, and the view ends in the middle of the message.
  const std::string seconds_text(seconds);
  char* end = nullptr;
  job.seconds = std::strtod(seconds_text.c_str(), &end);
  if (seconds_text.empty() || end != seconds_text.c_str() + seconds_text.size())
    return std::nullopt;
  job.bytes.assign(bytes);
  return job;
}

}  // namespace kestrune::check
