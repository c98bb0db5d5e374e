/*
 * Runs scripts through the reader and then through the module checks, and compares the message of
 * the first check that fails. Most cases go through one helper that turns a pass into an empty
 * string, so a table can hold passes and failures alike. The limit on the number of songs is also
 * tried with a full build, to see the count arrive in the image.
 */
#include "builder/check_module.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builder/pipeline.h"
#include "script/read_script.h"
#include "support/script_text.h"

namespace kestrune {
namespace {

using testing::Script;
using testing::SongLines;

// Reads `script` and runs the checks; returns "" when they pass, else the message.
std::string CheckScript(const std::string& script) {
  ModuleDescription module;
  MemoryByteSource source(script);
  const Status read = ReadScript(source, module);
  // ASSERT_TRUE cannot be used in a function that returns a value, so a script that does not read
  // is recorded as a failure and the checks still run on what was read.
  EXPECT_TRUE(read.ok()) << read.message();
  const Status status = CheckModule(module);
  if (status.ok()) return "";
  EXPECT_EQ(status.kind(), FailureKind::kCheck);
  return status.message();
}

constexpr const char* kFirstSong =
    "\"FirstSong\" parameter must be in range from 0 to number of song minus 1";

// The table fixes the order of the checks: first song, then no block file at all, then song by
// song its blocks, its length and its addresses. Each song is finished before the next, so song 0
// without a length is reported ahead of song 1 without blocks. A codeaddress line belongs to the
// codename before it: after "codename = a", "codename = b", "codeaddress = 9" it is a that lacks
// one.
TEST(CheckModuleTest, MessagesAndTheirPrecedence) {
  struct Case {
    std::string name;
    std::string script;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"empty script", "", kFirstSong},
      {"no song but a first song", Script({"firstsong = 0"}), kFirstSong},
      {"songs but no block file", Script({"newsong", "songlength = 1"}),
       "No any files was defined"},
      {"first song beyond the songs", SongLines("a") + SongLines("a") + "firstsong = 2\r\n",
       kFirstSong},
      {"first song is the last", SongLines("a") + SongLines("a") + "firstsong = 1\r\n", ""},
      {"second song without blocks", SongLines("a") + Script({"newsong", "songlength = 5"}),
       "No files was defined for song number 1."},
      {"song 0 without length wins over song 1 without blocks",
       Script({"newsong", "codename = a", "codeaddress = 1", "newsong"}),
       "\"SongLength\" was not defined for song number 0."},
      {"no blocks wins over no length", Script({"newsong", "newsong", "codename = a"}),
       "No files was defined for song number 0."},
      {"length wins over address", Script({"newsong", "codename = a"}),
       "\"SongLength\" was not defined for song number 0."},
      {"only the first of two blocks lacks its address",
       Script({"newsong", "songlength = 1", "codename = a", "codename = b", "codeaddress = 9"}),
       "\"CodeAddress\" not defined for song number 0."},
      {"only the last block lacks its address",
       SongLines("a") + SongLines("b") +
           Script({"newsong", "songlength = 1", "codename = a", "codeaddress = 9", "codename = c"}),
       "\"CodeAddress\" not defined for song number 2."},
      {"complete", SongLines("a"), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CheckScript(c.script), c.message);
  }
}

// Songs are numbered from 0, so 256 of them end at number 255, the largest value one byte holds.
TEST(CheckModuleTest, SongCountLimit) {
  std::string script;
  for (int i = 0; i < 256; ++i) script += SongLines("a");
  EXPECT_EQ(CheckScript(script + "firstsong = 255\r\n"), "");
  MemoryBlockFiles files;
  files.Put("a", "\xC9");
  const Result<std::string> image = BuildAyImage(script + "firstsong = 255\r\n", files);
  ASSERT_TRUE(image.ok()) << image.status().message();
  // Plain char may be signed, and then the byte 255 would read as -1; the cast keeps the
  // comparison valid.
  EXPECT_EQ(static_cast<unsigned char>(image.value()[16]), 255);  // the last song

  // One song more cannot be described by the one-byte last-song field; that is said before the
  // first-song check and before the per-song checks.
  const std::string too_many = script + "newsong\r\nfirstsong = 255\r\n";
  EXPECT_EQ(CheckScript(too_many), "Number of songs must not be greater than 256");
}

}  // namespace
}  // namespace kestrune
