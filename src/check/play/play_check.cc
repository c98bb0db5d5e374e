/*
 * Plays one song of a file's bytes through a GmePlayer and reduces the sound either to a few
 * measurements or to a WAV file. Both entry points go through Start, which opens the bytes and
 * starts the song, and then call Render on the player it hands back. A failure in Start ends the
 * run with its error in the warning field. A failure while rendering adds a warning, and the sound
 * returned is still used.
 */
#include "check/play/play_check.h"

#include <gme/gme.h>

#include <cmath>
#include <vector>

#include "check/play/audio_analysis.h"
#include "check/play/gme_player.h"
#include "check/play/wav_file.h"

namespace kestrune::check {
namespace {

// Two warnings "a" and "b" become "a; b"; an empty one adds no separator.
void Join(std::string& into, const std::string& more) {
  if (more.empty()) return;
  if (!into.empty()) into += "; ";
  into += more;
}

// Opens the bytes and starts the song; on success *player holds it and *warning what libgme
// warned about on the way.
bool Start(std::string_view bytes, int song, std::optional<GmePlayer>* player, std::string* warning,
           std::string* error) {
  *player = GmePlayer::Open(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), error);
  if (!*player) return false;
  Join(*warning, (*player)->Warning());
  const StartResult start = (*player)->Start(song);
  if (!start.started()) {
    *error = start.error;
    return false;
  }
  Join(*warning, start.warning);
  return true;
}

}  // namespace

SongPlay PlaySong(std::string_view bytes, int song, double seconds) {
  SongPlay play;
  std::optional<GmePlayer> player;
  std::string error;
  if (!Start(bytes, song, &player, &play.warning, &error)) {
    play.outcome = SongPlay::Outcome::kRefused;
    // The error replaces the warnings Start had joined before it failed, so a refusal carries one
    // text.
    play.warning = error;
    return play;
  }
  play.outcome = SongPlay::Outcome::kStarted;
  std::string render_error;
  const StereoSound sound = player->Render(seconds, &render_error);
  if (!render_error.empty()) Join(play.warning, "rendering stopped: " + render_error);
  const std::vector<double> mono = ToMono(sound);
  play.levelDbfs = RmsLevelDb(mono);
  play.sounds = play.levelDbfs > kSilenceLevelDb;
  // Silence has no tone to look for, so toneHz keeps its default.
  if (play.sounds) {
    // At 44100 Hz, lround(0.1 * 44100) gives a window of 4410 frames from the start.
    play.toneHz = DominantFrequency(
        Window(mono, 0, static_cast<std::size_t>(std::lround(kToneWindowSeconds * kSampleRate))),
        kSampleRate);
  }
  return play;
}

WavRendering RenderSongToWav(std::string_view bytes, int song, double seconds,
                             const std::string& path) {
  WavRendering rendering;
  std::optional<GmePlayer> player;
  std::string error;
  if (!Start(bytes, song, &player, &rendering.warning, &error)) {
    rendering.warning = error;
    return rendering;
  }
  rendering.started = true;
  std::string render_error;
  const StereoSound sound = player->Render(seconds, &render_error);
  if (!render_error.empty()) Join(rendering.warning, "libgme stopped early: " + render_error);
  // Counted from the frames obtained, so a rendering that stopped early reports its real length.
  rendering.seconds = static_cast<double>(sound.frames()) / kSampleRate;
  // The returned bool is not needed: a failure leaves its reason in rendering.error.
  WriteWav(path, sound, kSampleRate, &rendering.error);
  return rendering;
}

std::string LibgmeVersion() {
  // GME_VERSION packs one byte per part: 0x000603 gives 0, 6 and 3.
  return "libgme " + std::to_string((GME_VERSION >> 16) & 0xFF) + "." +
         std::to_string((GME_VERSION >> 8) & 0xFF) + "." + std::to_string(GME_VERSION & 0xFF);
}

}  // namespace kestrune::check
