// The snapshot reader on any bytes, named as each format libspectrum tells by its extension, and
// the machine of every snapshot it reads run for two frames with the play-routine finder watching:
// whatever the file says, the reader returns a state the machine can take, and the machine's
// work stays bounded.
#include <array>
#include <csignal>
#include <string>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/common_interface_defs.h>
#define KESTRUNE_FUZZ_WITH_SANITIZER 1
#endif
#endif

#include "fuzz_target.h"
#include "rip/game_machine.h"
#include "rip/play_finder.h"
#include "snapshot/snapshot.h"

namespace {

// In the reader's child: a fault of libspectrum ends it without the sanitizer's report reaching
// the fuzzer, which would keep the input as a crash of the target itself.
void DropCrashHandlers() {
#ifdef KESTRUNE_FUZZ_WITH_SANITIZER
  __sanitizer_set_death_callback(nullptr);
#endif
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static constexpr std::array<const char*, 4> kNames = {"in.z80", "in.sna", "in.szx", "in"};
  if (size == 0) return 0;
  const std::string name = kNames[data[0] % kNames.size()];
  const kestrune::snapshot::SnapshotRead read =
      kestrune::snapshot::ReadSnapshot({data + 1, size - 1}, name, DropCrashHandlers);
  if (!read.ok) {
    FUZZ_CHECK(!read.error.empty());
    return 0;
  }
  const kestrune::snapshot::Snapshot& snap = read.snapshot;
  FUZZ_CHECK(snap.ram[5].size() == kestrune::snapshot::kBankSize);
  for (const auto& bank : snap.ram) {
    FUZZ_CHECK(bank.empty() || bank.size() == kestrune::snapshot::kBankSize);
  }
  FUZZ_CHECK(snap.frameTstates > 0 && snap.tstates < snap.frameTstates);
  kestrune::rip::GameMachine machine(snap, {});
  kestrune::rip::PlayFinder finder(machine);
  machine.SetObserver(&finder);
  for (int frame = 0; frame < 2; ++frame) {
    machine.RunFrame();
    finder.EndFrame();
  }
  FUZZ_CHECK(machine.framesRun() == 2);
  return 0;
}
