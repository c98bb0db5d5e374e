/*
 * Plays a song on a machine of its own, one frame a call, and returns the hash of that frame's
 * sound.
 */
#include "fix/sound_stream.h"

#include "machine/player_machine.h"

namespace kestrune::fix {
namespace {

class MachineStream : public SoundStream {
 public:
  MachineStream(const length::SongImage& song, std::uint32_t frame_tstates)
      : machine_(song, frame_tstates) {}

  std::uint64_t NextFrame() override {
    // The frame must run first, since lastSound() is read for it.
    machine_.RunFrame();
    return machine_.lastSound().hash;
  }

 private:
  length::PlayerMachine machine_;
};

}  // namespace

SoundStreamMaker MachineSoundStreams(std::uint32_t frameTstates) {
  return [frameTstates](const length::SongImage& song) -> std::unique_ptr<SoundStream> {
    return std::make_unique<MachineStream>(song, frameTstates);
  };
}

}  // namespace kestrune::fix
