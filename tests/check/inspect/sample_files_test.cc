// The real files of public collections, when they are at hand: what the inspection finds in each
// is printed, and the faults the collection's notes name are among the findings. SMC1's songs 7
// and 8, whose block data lie before the start of the file and crash libgme, are kept from it by
// the reader's finding.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "check/inspect/inspection.h"
#include "support/file_bytes.h"

namespace kestrune::check {
namespace {

std::vector<std::filesystem::path> SampleFiles() {
  std::vector<std::filesystem::path> paths;
  const std::filesystem::path samples = KESTRUNE_SAMPLES_DIR;
  if (!std::filesystem::is_directory(samples)) return paths;
  for (const auto& entry : std::filesystem::directory_iterator(samples)) {
    if (entry.path().extension() == ".ay") paths.push_back(entry.path());
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

TEST(SampleFilesTest, Findings) {
  const std::vector<std::filesystem::path> paths = SampleFiles();
  if (paths.empty()) GTEST_SKIP() << "no folder " << KESTRUNE_SAMPLES_DIR;
  // The faults the collection's notes name, as the codes that stand for them.
  const std::map<std::string, std::vector<std::string>> expected = {
      {"zesarux__Spectrum-Demos__SMC1.ay", {"negative-pointer", "pointer-outside-file"}},
      {"zesarux__CPC-Demos__ELYSEUM.ay", {"block-past-end"}},
      {"zesarux__Spectrum-Demos__DOCZak02.ay.ay", {"block-past-end"}},
      {"zesarux__Spectrum-Demos__InsultMegaDemo3.ay",
       {"block-past-end", "block-past-address-space"}},
      {"spectrusty__nodes_of_yesod.ay", {"odd-position"}},
      {"zesarux__Spectrum-Games__BatmanTheCapedCrusader.ay", {"overlapping-blocks"}},
      {"zesarux__Spectrum-Games__AdvancedPinballSimulator.ay", {"unknown-file-version"}},
      {"zesarux__Spectrum-Games__Pang.ay", {"unknown-file-version"}},
      {"zesarux__Spectrum-Demos__VooDooTest.ay", {"null-pointer"}},
  };
  for (const std::filesystem::path& path : paths) {
    const std::string name = path.filename().string();
    SCOPED_TRACE(name);
    const std::string bytes = testing::ReadFile(path);
    const Inspection inspection = Inspect(bytes);
    ASSERT_TRUE(inspection.read.file);
    std::set<std::string> codes;
    std::printf("%s: %zu songs\n", name.c_str(), inspection.songs.size());
    for (const Finding& finding : inspection.findings) {
      codes.emplace(finding.rule().code);
      std::string message;
      AppendFindingMessage(finding, message);
      std::printf("  %-7s %-24s at %-6lld %s\n",
                  std::string(SeverityName(finding.severity())).c_str(),
                  std::string(finding.rule().code).c_str(),
                  static_cast<long long>(finding.position), message.c_str());
    }
    if (const auto known = expected.find(name); known != expected.end()) {
      for (const std::string& code : known->second) EXPECT_EQ(codes.count(code), 1u) << code;
    }
    // Only SMC1 has songs that libgme must not be given.
    for (std::size_t song = 0; song < inspection.songs.size(); ++song) {
      const bool kept = name == "zesarux__Spectrum-Demos__SMC1.ay" && (song == 7 || song == 8);
      EXPECT_EQ(inspection.Loadable(static_cast<int>(song)), !kept) << "song " << song;
      if (kept) {
        const Finding& reason =
            inspection.findings[static_cast<std::size_t>(inspection.songs[song].blockingFinding)];
        EXPECT_EQ(reason.rule().code, "pointer-outside-file");
        EXPECT_EQ(reason.subject, FindingSubject::kBlockDataPointer);
      }
    }
  }
}

}  // namespace
}  // namespace kestrune::check
