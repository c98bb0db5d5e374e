// kestrune-fix's mend of any bytes: a refusal (the plan keeps the file, or the mended description
// does not build, said in words), or a valid file in Kestrune's layout that the inspection finds
// none of the mended faults in, whose songs are all there and start as the input's do for their
// first frames. The lengths are left as they are: the search has a fuzz target of its own.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "check/inspect/inspection.h"
#include "check/length/song_image.h"
#include "fix/mend_plan.h"
#include "fix/mended_image.h"
#include "fix/sound_proof.h"
#include "fix/sound_stream.h"
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const kestrune::check::Inspection input = kestrune::check::Inspect(bytes);
  kestrune::fix::MendOptions options;
  options.lengths = kestrune::fix::LengthChoice::kNone;
  options.texts = size > 0 && data[0] % 2 != 0 ? kestrune::fix::TextChoice::kAscii
                                               : kestrune::fix::TextChoice::kKeep;
  const kestrune::fix::MendPlan plan = kestrune::fix::PlanMend(input, options);
  FUZZ_CHECK(!plan.blocked || !plan.left.empty());
  if (plan.blocked) return 0;
  const kestrune::fix::MendedImage mended = kestrune::fix::BuildMended(input, plan, {}, options);
  if (mended.failure) {
    FUZZ_CHECK(!mended.failure->empty() && mended.bytes.empty());
    return 0;
  }
  const kestrune::check::Inspection after = kestrune::check::Inspect(mended.bytes);
  FUZZ_CHECK(after.read.file.has_value());
  FUZZ_CHECK(after.read.file->songs.size() == input.read.file->songs.size());
  for (const kestrune::check::Finding& finding : after.findings) {
    const std::string_view code = finding.rule().code;
    FUZZ_CHECK(code != "odd-position" && code != "negative-pointer" &&
               code != "pointer-outside-file" && code != "null-pointer" &&
               code != "unterminated-text" && code != "block-past-end" &&
               code != "block-past-address-space" && code != "overlapping-blocks" &&
               code != "first-song-out-of-range" && code != "record-past-end");
  }
  // The first frames of the first songs sound the same.
  const auto streams = kestrune::fix::MachineSoundStreams(70938);
  for (int song = 0; song < 2 && song < static_cast<int>(after.songs.size()); ++song) {
    kestrune::fix::ProofReference reference{};
    const auto before = kestrune::fix::ReferenceImage(input, song, &reference);
    const auto image = kestrune::check::SongImageOf(after, song);
    FUZZ_CHECK(image.has_value());
    if (before) FUZZ_CHECK(kestrune::fix::ProveSong(*before, *image, 2, streams).same);
  }
  return 0;
}
