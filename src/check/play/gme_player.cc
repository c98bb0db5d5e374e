/*
 * Wraps libgme's C interface so that the emulator has a single owner and libgme's message pointers
 * become strings. A player is handed out only when libgme has accepted the bytes. A track must be
 * started before sound is rendered, and successive renderings carry on where the last one stopped.
 */
#include "check/play/gme_player.h"

#include <gme/gme.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "check/inspect/check_input.h"
#include "io/whole_file.h"

namespace kestrune::check {

namespace {

// libgme returns null for "no message"; a std::string must not be built from null, and the empty
// string is what StartResult::started() takes as success.
std::string Text(const char* text) { return text == nullptr ? std::string() : std::string(text); }

}  // namespace

void GmePlayer::Deleter::operator()(Music_Emu* emu) const { gme_delete(emu); }

GmePlayer::GmePlayer(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
GmePlayer::GmePlayer(GmePlayer&&) noexcept = default;
GmePlayer& GmePlayer::operator=(GmePlayer&&) noexcept = default;
GmePlayer::~GmePlayer() = default;

std::optional<GmePlayer> GmePlayer::Open(std::vector<std::uint8_t> bytes, std::string* error) {
  GmePlayer player(std::move(bytes));
  Music_Emu* emu = nullptr;
  // libgme copies the data it is given; the player keeps its own copy all the same, so that the
  // bytes outlive the emulator whatever libgme does with them.
  gme_err_t failure = gme_open_data(player.bytes_.data(), static_cast<long>(player.bytes_.size()),
                                    &emu, kSampleRate);
  if (failure != nullptr) {
    // The player does not own the emulator yet, so one left behind by a failed open has to be
    // deleted here.
    if (emu != nullptr) gme_delete(emu);
    *error = failure;
    return std::nullopt;
  }
  player.emu_.reset(emu);
  return player;
}

std::optional<GmePlayer> GmePlayer::OpenFile(const std::string& path, std::string* error) {
  // Read as kestrune-check reads its inputs: no more than it would read.
  const WholeFile whole = ReadWholeFile(path, kMaxFileBytes);
  if (!whole.ok()) {
    *error = "cannot read " + path;
    return std::nullopt;
  }
  return Open(std::vector<std::uint8_t>(whole.bytes.begin(), whole.bytes.end()), error);
}

std::string GmePlayer::SystemName() const {
  gme_type_t type = gme_type(emu_.get());
  return type == nullptr ? std::string() : Text(gme_type_system(type));
}

int GmePlayer::TrackCount() const { return gme_track_count(emu_.get()); }

// libgme clears its warning when it is read, so a second call returns an empty string.
std::string GmePlayer::Warning() const { return Text(gme_warning(emu_.get())); }

std::optional<TrackInfo> GmePlayer::Info(int track, std::string* error) const {
  gme_info_t* raw = nullptr;
  gme_err_t failure = gme_track_info(emu_.get(), &raw, track);
  if (failure != nullptr) {
    *error = failure;
    return std::nullopt;
  }
  TrackInfo info;
  info.song = Text(raw->song);
  info.author = Text(raw->author);
  info.comment = Text(raw->comment);
  info.lengthMs = raw->length;
  info.playLengthMs = raw->play_length;
  // Frees the strings that raw points to as well, so they are copied into info before this.
  gme_free_info(raw);
  return info;
}

StartResult GmePlayer::Start(int track) {
  // Both switches are set before the start because libgme, with silence detection on, skips a
  // track's leading silence while starting it.
  gme_set_autoload_playback_limit(emu_.get(), 0);
  gme_ignore_silence(emu_.get(), 1);
  StartResult result;
  result.error = Text(gme_start_track(emu_.get(), track));
  result.warning = Text(gme_warning(emu_.get()));
  return result;
}

StereoSound GmePlayer::Render(double seconds, std::string* error) {
  StereoSound sound;
  // Rounds to whole frames: 0.5 s is 22050 frames, or 44100 samples, rendered as five full pieces
  // and one of 3140. Zero or negative lengths give an empty sound and leave *error alone.
  const long frames = std::lround(seconds * kSampleRate);
  if (frames <= 0) return sound;
  sound.samples.resize(static_cast<std::size_t>(frames) * 2);
  // libgme renders in pieces; a piece of an even count keeps the channels in step.
  constexpr std::size_t kPiece = 8192;
  for (std::size_t done = 0; done < sound.samples.size();) {
    const std::size_t count = std::min(kPiece, sound.samples.size() - done);
    // The count is in samples, not frames, so it covers both channels.
    gme_err_t failure = gme_play(emu_.get(), static_cast<int>(count), sound.samples.data() + done);
    if (failure != nullptr) {
      *error = failure;
      // Drops the failed piece and the zeros after it, keeping only sound that was rendered.
      sound.samples.resize(done);
      break;
    }
    done += count;
  }
  return sound;
}

}  // namespace kestrune::check
