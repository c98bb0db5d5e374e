// The real sample files mended in memory: every one that is mended proves every song the same,
// and the mended file no longer has what was mended. Skipped when the samples' folder is absent.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "check/inspect/inspection.h"
#include "fix/file_mend.h"

namespace kestrune::fix {
namespace {

namespace fs = std::filesystem;

TEST(FixSamples, EveryMendedSampleIsProvedAndLosesWhatWasMended) {
  const fs::path folder = KESTRUNE_SAMPLES_DIR;
  if (!fs::is_directory(folder)) GTEST_SKIP() << "no sample folder at " << folder;
  int mended = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() != ".ay") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    const check::Inspection input = check::Inspect(bytes);
    const FileMend mend = MendFile(input, {}, MachineSoundStreams(length::kSpectrumFrameTstates));
    SCOPED_TRACE(entry.path().filename().string());
    EXPECT_NE(mend.outcome, MendOutcome::kProofFailed);
    EXPECT_NE(mend.outcome, MendOutcome::kFailed) << mend.failure;
    if (mend.outcome != MendOutcome::kMended) continue;
    ++mended;
    for (const SongProof& proof : mend.proofs) EXPECT_TRUE(proof.same) << proof.song;
    const check::Inspection after = check::Inspect(mend.image.bytes);
    for (const check::Finding& finding : after.findings) {
      const std::string_view code = finding.rule().code;
      EXPECT_NE(code, "zero-length");
      EXPECT_NE(code, "block-past-end");
      EXPECT_NE(code, "block-past-address-space");
      EXPECT_NE(code, "overlapping-blocks");
      EXPECT_NE(code, "odd-position");
      EXPECT_NE(code, "negative-pointer");
    }
  }
  EXPECT_GT(mended, 0);
}

}  // namespace
}  // namespace kestrune::fix
