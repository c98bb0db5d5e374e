// A thin owner of a libgme emulator for .ay files: opens a file's bytes, reports what libgme
// reads from them per track, starts tracks and renders their sound. Used by kestrune-check and by
// the interop tests, so that both judge a file the same way.
#ifndef KESTRUNE_CHECK_PLAY_GME_PLAYER_H_
#define KESTRUNE_CHECK_PLAY_GME_PLAYER_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct Music_Emu;

namespace kestrune::check {

// The sample rate that every rendering uses.
inline constexpr int kSampleRate = 44100;

// What libgme reports about one track.
struct TrackInfo {
  std::string song;
  std::string author;
  std::string comment;
  int lengthMs = -1;      // -1 when the file gives none
  int playLengthMs = -1;  // the length libgme would play for
};

// The outcome of starting a track: `error` is empty when it started; `warning` holds what libgme
// warned about while loading the track's blocks (empty when nothing).
struct StartResult {
  std::string error;
  std::string warning;
  bool started() const { return error.empty(); }
};

// Interleaved stereo samples, left first.
struct StereoSound {
  std::vector<std::int16_t> samples;
  std::size_t frames() const { return samples.size() / 2; }
};

class GmePlayer {
 public:
  GmePlayer(GmePlayer&&) noexcept;
  GmePlayer& operator=(GmePlayer&&) noexcept;
  GmePlayer(const GmePlayer&) = delete;
  GmePlayer& operator=(const GmePlayer&) = delete;
  ~GmePlayer();

  // Opens the bytes of a file. On failure returns nothing and stores libgme's message in *error.
  static std::optional<GmePlayer> Open(std::vector<std::uint8_t> bytes, std::string* error);
  // Reads a whole file and opens it; a file that cannot be read is reported in *error too.
  static std::optional<GmePlayer> OpenFile(const std::string& path, std::string* error);

  // The name of the emulator type libgme chose for the file ("ZX Spectrum" for .ay files).
  std::string SystemName() const;
  int TrackCount() const;
  // What libgme warned about while opening the file ("Unknown file version"), empty for nothing.
  // Starting a track clears it.
  std::string Warning() const;
  // Info of track `track` (0-based). On failure returns nothing and stores the message.
  std::optional<TrackInfo> Info(int track, std::string* error) const;
  // Starts track `track` (0-based) with silence detection and the length limit switched off, so
  // that rendering plays exactly what the code does for as long as asked.
  StartResult Start(int track);
  // Renders the next `seconds` of the started track. On a libgme error stops early and stores
  // the message in *error.
  StereoSound Render(double seconds, std::string* error);

 private:
  explicit GmePlayer(std::vector<std::uint8_t> bytes);

  struct Deleter {
    void operator()(Music_Emu* emu) const;
  };
  std::vector<std::uint8_t> bytes_;
  std::unique_ptr<Music_Emu, Deleter> emu_;
};

}  // namespace kestrune::check

#endif  // KESTRUNE_CHECK_PLAY_GME_PLAYER_H_
