// The round trip as the test of the unpacker: kestrune builds what kestrune-unpack writes back
// into the same file, byte for byte for the files kestrune writes, field for field for others.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "builder/build_errors.h"
#include "builder/pipeline.h"
#include "cli/report.h"
#include "fuzz_block_files.h"
#include "model/module_description.h"
#include "script/read_script.h"
#include "support/ay_craft.h"
#include "support/file_bytes.h"
#include "support/random_description.h"
#include "support/split_mix64.h"
#include "unpack/rebuild.h"
#include "unpack/unpack_command.h"
#include "unpack/unpack_plan.h"

namespace kestrune {
namespace {

using testing::CraftedFile;
using testing::CraftedLayout;

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

std::vector<std::string> Lines(const UnpackPlan& plan) {
  std::vector<std::string> lines;
  for (const UnsayableField& field : plan.unsayable) lines.push_back(field.line());
  return lines;
}

// Unpacks `bytes` and builds the plan again: the verdict, after checking that nothing was left
// unsaid. *script, when given, receives the script.
AyVerdict RoundTrip(const std::string& bytes, bool expect_unreferenced,
                    std::string* script = nullptr) {
  const AyReadResult read = ReadAyFile(bytes);
  EXPECT_TRUE(read.file);
  if (!read.file) return AyVerdict::kDifferent;
  const UnpackPlan plan = PlanUnpack(read);
  if (script != nullptr) *script = plan.script;
  EXPECT_TRUE(plan.unsayable.empty()) << Joined(Lines(plan));
  EXPECT_FALSE(plan.refusal);
  if (!expect_unreferenced) {
    EXPECT_TRUE(plan.unreferenced.empty()) << Joined(plan.unreferenced);
  }
  const Rebuilt rebuilt = RebuildPlan(plan, *read.file);
  EXPECT_TRUE(rebuilt.build.ok()) << ReportLine(rebuilt.build) << "\n" << plan.script;
  EXPECT_TRUE(rebuilt.comparison.differences.empty()) << Joined(rebuilt.comparison.differences);
  return rebuilt.build.ok() ? rebuilt.comparison.verdict : AyVerdict::kDifferent;
}

// Builds `count` random descriptions made as `options` say, the global lines first or anywhere in
// turn, and unpacks each that builds (some are too large for the pointers' reach): each must come
// back identical; `look` then sees its script. Returns how many built.
template <typename Look>
int RoundTripRandomDescriptions(std::uint64_t seed, int count,
                                testing::RandomDescriptionOptions options, Look look) {
  testing::SplitMix64 random(seed);
  int built = 0;
  for (int i = 0; i < count; ++i) {
    options.globalsAnywhere = i % 2 == 1;
    const testing::RandomDescription description = testing::MakeRandomDescription(random, options);
    MemoryBlockFiles files;
    for (const auto& [name, content] : description.blockFiles) files.Put(name, content);
    const Result<std::string> image = BuildAyImage(description.script, files);
    if (!image.ok()) continue;
    ++built;
    SCOPED_TRACE(description.script);
    std::string script;
    EXPECT_EQ(RoundTrip(image.value(), false, &script), AyVerdict::kIdentical);
    look(script);
  }
  return built;
}

// Every file kestrune writes comes back identical: many songs, shared texts, shared and empty
// blocks, ripper texts and values at their limits, the global lines first or anywhere.
TEST(UnpackRoundTripTest, GeneratedDescriptionsComeBackIdentical) {
  int texts_moved = 0;  // scripts with an author or misc line after a song
  const int built = RoundTripRandomDescriptions(20251224, 400, {}, [&](const std::string& script) {
    const std::size_t first_song = script.find("\r\nnewsong\r\n");
    if (script.find("\r\nauthor = ", first_song) != std::string::npos ||
        script.find("\r\nmisc = ", first_song) != std::string::npos) {
      ++texts_moved;
    }
  });
  EXPECT_GT(built, 300);
  EXPECT_GT(texts_moved, 30);
}

// `script` with overriding lines put in: before some of its author, misc and name lines, a line
// of the same keyword with another text (mostly one that the script names elsewhere, which then
// comes earlier in the file's order of texts; else one written nowhere), which the real line after
// it overrides, as the last line of a keyword wins.
std::string WithOverridingLines(const std::string& script, testing::SplitMix64& random) {
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = script.find("\r\n", at)) != std::string::npos;
       at = end + 2) {
    lines.push_back(script.substr(at, end - at));
  }
  std::vector<std::string> texts;
  for (const std::string& line : lines) {
    for (const char* key : {"author = ", "misc = ", "name = "}) {
      if (line.rfind(key, 0) == 0) texts.push_back(line.substr(std::string_view(key).size()));
    }
  }
  std::string result;
  int early = 0;
  for (const std::string& line : lines) {
    const std::size_t equals = line.find(" = ");
    const std::string key = line.substr(0, equals);
    if ((key == "author" || key == "misc" || key == "name") && random.Coin()) {
      const std::string other = random.Below(4) != 0 ? texts[random.Below(texts.size())]
                                                     : "early " + std::to_string(early++);
      result += key + " = " + other + "\r\n";
    }
    result += line + "\r\n";
  }
  return result;
}

// Where a later author, misc or name line overrides an earlier one, kestrune lays the texts out
// in the order their first lines name them: the files still come back identical, the script
// naming the texts early where the order needs it.
TEST(UnpackRoundTripTest, ScriptsWithOverridingLinesComeBackIdentical) {
  testing::SplitMix64 random(20270103);
  int built = 0;
  int reordered = 0;  // files whose texts the overriding lines put in another order
  for (int i = 0; i < 600; ++i) {
    testing::RandomDescriptionOptions options;
    options.globalsAnywhere = i % 2 == 1;
    const testing::RandomDescription description = testing::MakeRandomDescription(random, options);
    const std::string script = WithOverridingLines(description.script, random);
    MemoryBlockFiles files;
    for (const auto& [name, content] : description.blockFiles) files.Put(name, content);
    const Result<std::string> image = BuildAyImage(script, files);
    if (!image.ok()) continue;
    ++built;
    const Result<std::string> plain = BuildAyImage(description.script, files);
    if (plain.ok() && plain.value() != image.value()) ++reordered;
    SCOPED_TRACE(script);
    EXPECT_EQ(RoundTrip(image.value(), false), AyVerdict::kIdentical);
  }
  std::printf("%d scripts with overriding lines built, %d of them with their texts reordered\n",
              built, reordered);
  EXPECT_GT(built, 450);
  EXPECT_GT(reordered, 50);
}

// A zero byte inside a text, which the language keeps, ends the text in the file, and the rest of
// the text follows its terminator where nothing points to it: such files come back identical as
// well, the texts said with their tails (the last one's taken from the ripper gap).
TEST(UnpackRoundTripTest, GeneratedDescriptionsWithZeroBytesInTextsComeBackIdentical) {
  int tails_said = 0;  // scripts with a text line that holds a zero byte
  const int built = RoundTripRandomDescriptions(
      20260105, 300, {.zeroBytesInTexts = true}, [&](const std::string& script) {
        for (std::size_t line = 0, end; (end = script.find("\r\n", line)) != std::string::npos;
             line = end + 2) {
          const std::string_view text = std::string_view(script).substr(line, end - line);
          if (text.rfind("ripper = ", 0) != 0 && text.find('\0') != std::string_view::npos) {
            ++tails_said;
            return;
          }
        }
      });
  EXPECT_GT(built, 200);
  EXPECT_GT(tails_said, 100);
}

// The scripts of the fuzz corpus, with the fuzz targets' block files: every one comes back
// identical, those with a zero byte inside a text among them.
TEST(UnpackRoundTripTest, FuzzCorpusScriptsComeBack) {
  const std::filesystem::path corpus =
      std::filesystem::path(KESTRUNE_FUZZ_CORPUS) / "pipeline_fuzzer";
  std::vector<std::filesystem::path> paths;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    paths.push_back(entry.path());
  }
  std::sort(paths.begin(), paths.end());
  ASSERT_FALSE(paths.empty());
  int built = 0;
  int nul_in_text = 0;
  for (const std::filesystem::path& path : paths) {
    SCOPED_TRACE(path.filename().string());
    const std::string script = testing::ReadFile(path);
    const Result<std::string> image = BuildAyImage(script, ServedBlockFiles());
    if (!image.ok()) continue;
    ++built;
    ModuleDescription module;
    MemoryByteSource source(script);
    ASSERT_TRUE(ReadScript(source, module).ok());
    for (std::int32_t t = 0; t < module.strings.size(); ++t) {
      if (module.strings.at(t).find('\0') != std::string_view::npos) {
        ++nul_in_text;
        break;
      }
    }
    EXPECT_EQ(RoundTrip(image.value(), false), AyVerdict::kIdentical);
  }
  EXPECT_GE(built, 10);
  EXPECT_GE(nul_in_text, 1);
}

// A random file of sound fields, its texts sometimes empty or equal, its blocks sometimes sharing
// their bytes. The author's text has an even length, so that kPaddedToEvenFields always pads.
CraftedFile RandomCraftedFile(testing::SplitMix64& random) {
  CraftedFile file;
  const auto text = [&](std::size_t length) {
    std::string made;
    for (std::size_t i = 0; i < length; ++i)
      made.push_back(static_cast<char>('!' + random.Below(94)));
    return made;
  };
  file.author = text(2 * random.Below(6));
  file.misc = text(random.Below(12));
  file.fileVersion = static_cast<std::uint8_t>(random.Below(256));
  file.playerVersion = static_cast<std::uint8_t>(random.Below(256));
  std::vector<std::string> data;
  const std::size_t songs = 1 + random.Below(6);
  for (std::size_t s = 0; s < songs; ++s) {
    testing::CraftedSong song;
    song.name = random.Below(4) == 0 ? file.author : text(random.Below(12));
    song.data.songLength = static_cast<std::uint16_t>(1 + random.Below(65535));
    song.data.fadeLength = static_cast<std::uint16_t>(random.Below(65536));
    song.data.hiReg = static_cast<std::uint8_t>(random.Below(256));
    song.data.loReg = static_cast<std::uint8_t>(random.Below(256));
    song.points = {static_cast<std::uint16_t>(random.Below(65536)),
                   static_cast<std::uint16_t>(random.Below(65536)),
                   static_cast<std::uint16_t>(random.Below(65536))};
    const std::size_t blocks = 1 + random.Below(3);
    for (std::size_t b = 0; b < blocks; ++b) {
      if (data.empty() || random.Below(3) != 0) {
        std::string bytes(random.Below(300), '\0');
        for (char& c : bytes) c = static_cast<char>(random.Below(256));
        data.push_back(bytes);
      }
      const std::string& bytes = data[random.Below(data.size())];
      const auto address = static_cast<std::uint16_t>(1 + random.Below(65536 - bytes.size() - 1));
      song.blocks.push_back({address, bytes});
    }
    file.songs.push_back(song);
  }
  file.firstSong = static_cast<std::uint8_t>(random.Below(songs));
  return file;
}

// Files laid out as other tools lay them out come back equivalent: the same fields, in
// kestrune's layout. A file laid out as kestrune lays it out comes back identical: records, then
// each distinct text once in the order of the file, the empty text first (kestrune's pool begins
// with it), then the block data, nothing in between. kRecordsTextsData is that layout when no two
// texts are equal; kSharedData, which places equal texts and equal block data once as kestrune
// does, whenever the empty text is the author's or none; the others never are.
TEST(UnpackRoundTripTest, EveryLayoutComesBackWithItsVerdict) {
  testing::SplitMix64 random(1997);
  std::map<std::pair<CraftedLayout, AyVerdict>, int> seen;
  for (int i = 0; i < 60; ++i) {
    const CraftedFile file = RandomCraftedFile(random);
    std::vector<std::string> texts = {file.author, file.misc};
    for (const testing::CraftedSong& song : file.songs) texts.push_back(song.name);
    const bool empty_first_or_none =
        file.author.empty() || std::find(texts.begin(), texts.end(), "") == texts.end();
    std::sort(texts.begin(), texts.end());
    const bool distinct = std::adjacent_find(texts.begin(), texts.end()) == texts.end();
    const struct {
      CraftedLayout layout;
      bool identical;
      bool unreferenced;  // bytes between the parts: alignment bytes, padding
    } layouts[] = {
        {CraftedLayout::kRecordsTextsData, distinct && empty_first_or_none, false},
        {CraftedLayout::kSharedData, empty_first_or_none, false},
        {CraftedLayout::kTextsFirst, false, true},
        {CraftedLayout::kDataBeforeRecords, false, true},
        {CraftedLayout::kInterleavedPerSong, false, true},
        {CraftedLayout::kPaddedToEvenFields, false, true},
        {CraftedLayout::kUnreferencedBytes, false, true},
    };
    for (const auto& l : layouts) {
      SCOPED_TRACE(::testing::Message()
                   << "file " << i << ", layout " << static_cast<int>(l.layout));
      const AyVerdict expected = l.identical ? AyVerdict::kIdentical : AyVerdict::kEquivalent;
      const AyVerdict verdict = RoundTrip(testing::LayOutFile(file, l.layout), l.unreferenced);
      EXPECT_EQ(verdict, expected);
      ++seen[{l.layout, verdict}];
    }
  }
  // Both verdicts of the layouts whose verdict depends on the texts were met.
  for (const CraftedLayout layout :
       {CraftedLayout::kRecordsTextsData, CraftedLayout::kSharedData}) {
    EXPECT_GT((seen[{layout, AyVerdict::kIdentical}]), 5) << static_cast<int>(layout);
    EXPECT_GT((seen[{layout, AyVerdict::kEquivalent}]), 5) << static_cast<int>(layout);
  }
}

// The real files of public collections, when they are at hand: unpacked as they are, and with
// --lossy and --verify. The verdicts are recorded here; a file not listed must only not upset
// the unpacker.
TEST(UnpackRoundTripTest, SampleFiles) {
  const std::filesystem::path samples = KESTRUNE_SAMPLES_DIR;
  if (!std::filesystem::is_directory(samples)) GTEST_SKIP() << "no folder " << samples;
  // Without --lossy: written, or refused for the fields the script cannot say; with --lossy
  // --verify: the verdict.
  struct Expected {
    bool written;
    const char* verdict;
  };
  const std::map<std::string, Expected> expected = {
      {"spectrusty__nodes_of_yesod.ay", {false, "verify: identical to the input with"}},
      {"ym2149rs__Short.ay", {true, "verify: identical"}},
      {"zesarux__CPC-Demos__ELYSEUM.ay", {false, "verify: identical to the input with"}},
      {"zesarux__CPC-Games__Uridium.ay", {true, "verify: identical"}},
      {"zesarux__Spectrum-Demos__Beeper_Demo_part_1.ay",
       {false, "verify: identical to the input with"}},
      {"zesarux__Spectrum-Demos__DOCZak02.ay.ay", {false, "verify: identical to the input with"}},
      {"zesarux__Spectrum-Demos__InsultMegaDemo3.ay",
       {false, "verify: identical to the input with"}},
      {"zesarux__Spectrum-Demos__Madrielle.ay", {false, "verify: identical to the input with"}},
      {"zesarux__Spectrum-Demos__Pondlife.ay", {true, "verify: identical"}},
      {"zesarux__Spectrum-Demos__SMC1.ay",
       {false, "verify: kestrune cannot build the script: Error: Relative offset out of range"}},
      {"zesarux__Spectrum-Demos__VooDooTest.ay", {false, "verify: identical to the input with"}},
      {"zesarux__Spectrum-Games__4SoccerSimulators.ay", {true, "verify: identical"}},
      {"zesarux__Spectrum-Games__AdvancedPinballSimulator.ay", {true, "verify: identical"}},
      {"zesarux__Spectrum-Games__Badlands.ay", {true, "verify: identical"}},
      {"zesarux__Spectrum-Games__BatmanTheCapedCrusader.ay", {true, "verify: identical"}},
      {"zesarux__Spectrum-Games__NemesisTheFinalChallenge.ay", {true, "verify: identical"}},
      {"zesarux__Spectrum-Games__Pang.ay", {true, "verify: identical"}},
      {"zesarux__Spectrum-Games__RobinOfTheWood.ay", {true, "verify: identical"}},
      {"zesarux__Spectrum-SAA__Prince_of_Persia_SAA_.ay", {true, "verify: identical"}},
      {"zxtune__atom_ant.ay", {true, "verify: identical"}},
  };
  std::vector<std::filesystem::path> paths;
  for (const auto& entry : std::filesystem::directory_iterator(samples)) {
    if (entry.path().extension() == ".ay") paths.push_back(entry.path());
  }
  std::sort(paths.begin(), paths.end());
  for (const std::filesystem::path& path : paths) {
    const std::string file_name = path.filename().string();
    SCOPED_TRACE(file_name);
    const std::string bytes = testing::ReadFile(path);
    const std::string name = UnpackName(file_name);
    UnpackOptions options;
    options.input = file_name;
    options.verify = true;
    MemoryUnpackFolder plain;
    const UnpackOutcome as_it_is = RunUnpackBytes(bytes, name, options, plain);
    options.lossy = true;
    MemoryUnpackFolder lossy;
    const UnpackOutcome with_lossy = RunUnpackBytes(bytes, name, options, lossy);
    // The verdict line; a list of differences follows it.
    const std::size_t verdict_at = with_lossy.report.find("verify: ");
    ASSERT_NE(verdict_at, std::string::npos) << with_lossy.report;
    const std::string verdict =
        with_lossy.report.substr(verdict_at, with_lossy.report.find('\n', verdict_at) - verdict_at);
    std::printf("%s: %s; with --lossy: %s\n", file_name.c_str(),
                as_it_is.done ? "written" : "refused", verdict.c_str());
    const auto known = expected.find(file_name);
    if (known == expected.end()) continue;
    EXPECT_EQ(as_it_is.done, known->second.written) << as_it_is.report;
    EXPECT_EQ(plain.files().empty(), !known->second.written);
    EXPECT_EQ(verdict.rfind(known->second.verdict, 0), 0u) << with_lossy.report;
    // What --lossy promised is what it wrote: only a script that does not build fails.
    EXPECT_EQ(with_lossy.done, verdict.find("cannot build") == std::string::npos)
        << with_lossy.report;
    if (known->second.written) {
      EXPECT_NE(as_it_is.report.find("verify: identical\n"), std::string::npos) << as_it_is.report;
    }
  }
}

}  // namespace
}  // namespace kestrune
