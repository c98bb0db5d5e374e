// The reader of .ay files on what Kestrune writes: the input is a script, and when it builds,
// reading the image gives back everything the script said, with no finding at all.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "builder/pipeline.h"
#include "format/ay_reader.h"
#include "fuzz_block_files.h"
#include "fuzz_target.h"
#include "model/module_description.h"
#include "script/read_script.h"
#include "support/round_trip.h"

namespace {

void CheckRoundTrip(std::string_view script) {
  const kestrune::Result<std::string> image = kestrune::BuildAyImage(script, ServedBlockFiles());
  if (!image.ok()) return;
  kestrune::ModuleDescription module;
  kestrune::MemoryByteSource source(script);
  FUZZ_CHECK(kestrune::ReadScript(source, module).ok());
  // A zero byte inside a text ends it in the file: such a text cannot come back whole.
  for (std::int32_t i = 0; i < module.strings.size(); ++i) {
    if (module.strings.at(i).find('\0') != std::string_view::npos) return;
  }
  FUZZ_CHECK(kestrune::testing::RoundTripDifferences(module, ServedBlockFiles(),
                                                     kestrune::ReadAyFile(image.value()))
                 .empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CheckRoundTrip(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
