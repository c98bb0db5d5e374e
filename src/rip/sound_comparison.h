// Frame-by-frame comparison of two machines' sound, behind a small interface so that another
// account of a frame's sound can take the place of the AY's registers and writes.
#ifndef KESTRUNE_RIP_SOUND_COMPARISON_H_
#define KESTRUNE_RIP_SOUND_COMPARISON_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "machine/player_machine.h"
#include "rip/game_machine.h"

namespace kestrune::rip {

// One frame's sound: the hash of the AY writes within it (in order, masked to the bits the chip
// uses) and of its registers at the end (length::SoundTracker), and those registers.
struct FrameSoundView {
  std::uint64_t hash = 0;
  length::AyRegisters regs{};
};

class FrameSoundSource {
 public:
  virtual ~FrameSoundSource() = default;
  // The next frame's sound.
  virtual FrameSoundView Next() = 0;
};

// The frames a recording of the game kept, from its first.
class RecordedSound : public FrameSoundSource {
 public:
  explicit RecordedSound(const std::vector<GameFrameSound>& frames) : frames_(frames) {}
  FrameSoundView Next() override;

 private:
  const std::vector<GameFrameSound>& frames_;
  std::size_t next_ = 0;
};

// A song of a .ay file played on the players' machine as libgme sets it up, from the frame of its
// first interrupt (the frame of init left out).
class PlayerSound : public FrameSoundSource {
 public:
  explicit PlayerSound(const length::SongImage& song);
  FrameSoundView Next() override;

 private:
  length::PlayerMachine machine_;
};

struct SoundDifference {
  std::uint32_t frame = 0;  // counted from 0
  std::string why;
};

// The first of `frames` frames in which the two differ.
std::optional<SoundDifference> FirstDifference(FrameSoundSource& expected, FrameSoundSource& actual,
                                               std::uint32_t frames);

}  // namespace kestrune::rip

#endif  // KESTRUNE_RIP_SOUND_COMPARISON_H_
