// The hints a failed build carries for a person, beside its report: the one fact needed to fix
// each kind of problem. Compared whole.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "builder/pipeline.h"
#include "support/script_text.h"

namespace kestrune {
namespace {

using testing::Script;

// Each case is a script that must fail to build, and what is checked is the list of hints on the
// returned status, not its message. The cases run from lines that cannot be read, through
// incomplete songs, to limits that show only once file sizes and positions are known.
TEST(BuildHintsTest, EachProblemNamesWhatToFix) {
  struct Case {
    std::string name;
    std::string script;
    // Only the size of a block file matters here, so a case gives a size instead of contents. A
    // name left out of the map is a file that does not exist.
    std::map<std::string, std::size_t> files;  // name, size
    // The hints in the order the status must hold them. For a line that cannot be read, the first
    // quotes it, and a second follows only where there is advice to give.
    std::vector<std::string> hints;
  };
  // Opens a song that already has its length, so lines appended to it belong to song 0 and a
  // missing length cannot be what the build complains about.
  const std::string song = "newsong\r\nsonglength = 1\r\n";
  const std::vector<Case> cases = {
      {"unknown keyword, one letter off",
       Script({"newsong", "songlenght = 3:00"}),
       {},
       {"line 2 reads \"songlenght = 3:00\"", "did you mean \"songlength\"?"}},
      {"unknown keyword, nothing near",
       Script({"comment = mine"}),
       {},
       {"line 1 reads \"comment = mine\""}},
      {"newsong with a value", Script({"NewSong = 1"}), {},
       {"line 1 reads \"NewSong = 1\"", "newsong takes no value: it stands alone on its line"}},
      {"a line without =", Script({"", "new song"}), {},
       {"line 2 reads \"new song\"", "did you mean \"newsong\"?"}},
      {"a comment", Script({"; my tune"}), {},
       {"line 1 reads \"; my tune\"",
        "a line is \"keyword = value\" or \"newsong\"; there are no comments"}},
      {"an empty value", Script({"name ="}), {},
       {"line 1 reads \"name =\"",
        "a line is \"keyword = value\", with something on both sides of the \"=\""}},
      {"a bad number, control bytes shown",
       Script({"newsong", "stack = 1\t2"}),
       {},
       {"line 2 reads \"stack = 1\\x092\""}},
      {"no song", Script({"author = me"}), {},
       {"the script has no newsong line, so no song at all"}},
      {"first song beyond the last", Script({"firstsong = 2", "newsong", "newsong"}), {},
       {"firstsong is 2, but the songs are numbered 0 to 1"}},
      {"no block file at all", Script({"newsong"}), {},
       {"no song has a codename line; each song needs a block: add \"codename = FILE\" and "
        "\"codeaddress = ADDRESS\" after its newsong"}},
      {"a song without blocks",
       song + "codename = a\r\ncodeaddress = 1\r\n" + Script({"newsong", "name = Two"}),
       {{"a", 1}},
       {"song 1 (\"Two\") has no codename line: add \"codename = FILE\" and "
        "\"codeaddress = ADDRESS\" among its lines"}},
      {"a song without length", Script({"newsong", "name = Intro", "codename = a",
                                        "codeaddress = 1"}),
       {{"a", 1}},
       {"song 0 (\"Intro\") has no songlength line: add one among its lines, e.g. "
        "\"songlength = 3:00\""}},
      {"a block without address", song + Script({"codename = a", "codeaddress = 1",
                                                 "codename = b"}),
       {{"a", 1}, {"b", 1}},
       {"song 0, block 1 (\"b\") has no load address: add \"codeaddress = ADDRESS\" right after "
        "its codename line"}},
      {"a block file that is not there", song + Script({"codename = music.bin",
                                                        "codeaddress = 1"}),
       {},
       {"block file \"music.bin\" is named by song 0, block 0"}},
      {"a block file too large", song + Script({"codename = big", "codeaddress = 1"}),
       {{"big", 65536}},
       {"block file \"big\" (named by song 0, block 0) is 65536 bytes; a block holds at most "
        "65535"}},
      {"a block beyond the top of memory", song + Script({"codename = a", "codeaddress = #FF00"}),
       {{"a", 257}},
       {"song 0, block 0 (\"a\"): 257 bytes at #FF00 end at #10000, beyond #FFFF, the top of "
        "memory"}},
      {"block data out of reach",
       song + Script({"codename = big", "codeaddress = #1000", "codename = a",
                      "codeaddress = #C000"}),
       {{"big", 40000}, {"a", 1}},
       // The second block's offset field is at 44 + 6 + 4 = 54; the lists end at 58, the empty
       // name takes a byte, "big" fills 59 to 40058, so the data of "a" start at 40059:
       // 40005 bytes away, 7238 more than a pointer reaches.
       {"cannot reach the data of song 0, block 1 (\"a\") from its pointer at position 54: it "
        "lies 7238 bytes beyond the 32767 a pointer reaches"}},
      {"a text out of reach", Script({"author = " + std::string(40000, 'A'),
                                      "misc = M", "newsong", "songlength = 1", "codename = a",
                                      "codeaddress = 1"}),
       {{"a", 1}},
       // The texts start at 52 in pool order: the empty name (1 byte), the author (40001), then
       // the misc text at 40054, 40040 bytes from its pointer at 14.
       {"cannot reach the misc text from its pointer at position 14: it lies 7273 bytes beyond "
        "the 32767 a pointer reaches"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryBlockFiles files;
    // Zero bytes serve as contents, since the expected hints depend on names and sizes alone.
    for (const auto& [name, size] : c.files) files.Put(name, std::string(size, '\0'));
    const Result<std::string> image = BuildAyImage(c.script, files);
    // A case that builds after all ends the whole test here, before hints are asked of a status
    // that reports no failure.
    ASSERT_FALSE(image.ok());
    // Comparing whole vectors makes an extra, missing or reordered hint fail the case, not only a
    // wrong wording.
    EXPECT_EQ(image.status().hints(), c.hints);
  }
}

}  // namespace
}  // namespace kestrune
