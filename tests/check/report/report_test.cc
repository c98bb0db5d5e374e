// The outputs of kestrune-check: the text for people, compared whole; the JSON for scripts, read
// back; and the pieces they are made of.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "base/notation.h"
#include "check/check_files.h"
#include "check/inspect/check_input.h"
#include "check/report/append_format.h"
#include "check/report/json_report.h"
#include "check/report/text_report.h"
#include "support/file_bytes.h"
#include "support/json_value.h"
#include "support/run_program.h"

namespace kestrune::check {
namespace {

using testing::AyCraft;
using testing::JsonValue;
using testing::PatchedSound;
namespace sound = testing::sound;

// The frame counts are read at 50 a second, so one frame adds 0.02 s: 384 / 50 gives 7.68, and
// 65535 / 50 = 1310.7 s gives 21:50.70. The values 49 and 50 stand on both sides of the carry from
// hundredths to seconds, and 3000 is the carry to a minute. Each helper appends to a string, so
// each value gets a fresh one.
TEST(AppendFormatTest, Numbers) {
  const std::vector<std::pair<std::int64_t, std::string>> frames = {
      {0, "0:00.00"},   {1, "0:00.02"},    {49, "0:00.98"},    {50, "0:01.00"},
      {384, "0:07.68"}, {3000, "1:00.00"}, {65535, "21:50.70"}};
  for (const auto& [value, text] : frames) {
    std::string out;
    AppendFrames(out, value);
    EXPECT_EQ(out, text) << value;
  }
  // Groups of three digits are counted from the right: 999 stays below the first comma, 1000 is
  // the first value with one, and 1234567 needs two.
  const std::vector<std::pair<std::uint64_t, std::string>> grouped = {
      {0, "0"}, {999, "999"}, {1000, "1,000"}, {1234, "1,234"}, {1234567, "1,234,567"}};
  for (const auto& [value, text] : grouped) {
    std::string out;
    AppendGrouped(out, value);
    EXPECT_EQ(out, text) << value;
  }
  // One string collects the results of several calls, which also shows that each helper adds to
  // what is there and does not replace it. The smallest 64-bit value is included because its
  // magnitude, 9223372036854775808, does not fit in the signed type: writing it by first negating
  // it would overflow.
  std::string out;
  AppendDecimal(out, std::numeric_limits<std::int64_t>::min());
  out += ' ';
  AppendDecimal(out, -32768);
  out += ' ';
  AppendHexWord(out, 0x7FFE);
  out += ' ';
  AppendHexByte(out, 0x0C);
  out += ' ';
  AppendFixed(out, -12.345, 1);
  out += ' ';
  // A level can be minus infinity, as a default SongPlay's is, so the fixed-point writer has to
  // give a word for it where there are no digits to print.
  AppendFixed(out, -std::numeric_limits<double>::infinity(), 1);
  EXPECT_EQ(out, "-9223372036854775808 -32768 #7FFE #0C -12.3 -inf");
}

TEST(AppendFormatTest, Texts) {
  // The nine bytes take in both characters that need a backslash inside quotes, a control byte,
  // the delete byte, a byte above ASCII and a space at the end. The same input goes through all
  // three writers, so their escapes can be compared side by side.
  const std::string bytes("a\"b\\c\x01\x7F\xE9 ", 9);
  std::string quoted;
  AppendQuotedText(quoted, bytes);
  EXPECT_EQ(quoted, "\"a\\\"b\\\\c\\x01\\x7F\\xE9 \"");
  std::string json;
  AppendJsonString(json, bytes);
  EXPECT_EQ(json, "\"a\\\"b\\\\c\\u0001\\u007F\\u00E9 \"");
  // Without quotes around it the text needs no escape for a quote or a backslash, and both come
  // through as they are; bytes outside printable ASCII are still written in hex.
  std::string printable;
  AppendPrintable(printable, bytes);
  EXPECT_EQ(printable, "a\"b\\c\\x01\\x7F\\xE9 ");
}

// The sound file with song 1's init 0, as a person reads it: written out by hand.
TEST(TextReportTest, WholeText) {
  // PutWord stores the given value as it is, and a zero here leaves song 1 without an init
  // address. That yields exactly one finding, a note, so the findings section is part of the
  // compared text too.
  const FileReport report =
      CheckBytes("t.ay", PatchedSound([](AyCraft& c) { c.PutWord(sound::kPoints1 + 2, 0); }));
  std::string out;
  AppendTextReport(report, true, out);
  // The numbers hang together. The block data lie end to end: 117 + 33 = 150, 150 + 2 = 152, and
  // 152 + 7 = 159, the size of the file. The memory line has 64 cells of 1024 bytes each, so #8000
  // falls in cell 32, #C000 in cell 48 and #4000 in cell 16, counted from 0. A change of layout,
  // spacing or wording anywhere in the report fails here.
  EXPECT_EQ(out,
            "t.ay: 2 songs, 159 bytes\n"
            "  versions        file 0, player 0\n"
            "  first song      0\n"
            "  author          \"Composer\"\n"
            "  misc            \"Misc\"\n"
            "  ripper          none\n"
            "  song 0          \"First\"\n"
            "    length        0:06.00 (300 frames)  fade 0:01.00 (50 frames)\n"
            "    registers     hi #00  lo #00  stack #F000  init #8000  interrupt #8003\n"
            "    block 0       #8000-#8020      33 bytes  data at 117\n"
            "    block 1       #C000-#C001       2 bytes  data at 150\n"
            "    memory        ................................-...............-...............\n"
            "  song 1          \"Second\"\n"
            "    length        0:02.00 (100 frames)  fade 0:00.00 (0 frames)\n"
            "    registers     hi #12  lo #34  stack #F000  init #0000  interrupt #4003\n"
            "    block 0       #4000-#4006       7 bytes  data at 152\n"
            "    memory        ................-...............................................\n"
            "  findings\n"
            "    note     init-zero                at 64      song 1: init 0: players call the "
            "first block's address [all players]\n"
            "\n");
}

// Each case changes one field of the same sound file and looks for one line, so a case does not
// depend on the rest of the report. Where a block has fewer bytes than its length says, the line
// keeps the declared length and adds what is really there: 5000 bytes from #4000 end at #5387, yet
// only 159 - 152 = 7 of them are in the file. Of 7 bytes from #FFFE only two fit below the top of
// memory.
TEST(TextReportTest, BlocksAndTexts) {
  struct Case {
    std::string name;
    std::string bytes;
    std::string line;  // a line the report must hold
  };
  const std::vector<Case> cases = {
      {"cut by the end of the file",
       PatchedSound([](AyCraft& c) { c.PutWord(sound::kList1 + 2, 5000); }),
       "    block 0       #4000-#5387    5000 bytes  data at 152, 7 in the file\n"},
      {"outside the file", PatchedSound([](AyCraft& c) { c.Point(sound::kList1 + 4, -4); }),
       "    block 0       #4000-#4006       7 bytes  data at -4, outside the file\n"},
      {"past the top of memory", PatchedSound([](AyCraft& c) { c.PutWord(sound::kList1, 0xFFFE); }),
       "    block 0       #FFFE-#FFFF       7 bytes  data at 152, cut at #FFFF\n"},
      {"at the end of the file", PatchedSound([](AyCraft& c) {
         // Position 159 is one past the last byte, which is at 158. The report treats it as a
         // place at the end with 0 bytes left, unlike position -4 above, which it calls outside
         // the file.
         c.Point(sound::kList1 + 4, static_cast<std::int64_t>(sound::kEnd) - 1);  // 159 bytes
       }),
       "    block 0       #4000-#4006       7 bytes  data at 159, 0 in the file\n"},
      {"empty", PatchedSound([](AyCraft& c) { c.PutWord(sound::kList1 + 2, 0); }),
       "    block 0       #4000             0 bytes  data at 152\n"},
      {"shared", PatchedSound([](AyCraft& c) { c.Point(sound::kList1 + 4, sound::kBlockData0); }),
       "    block 0       #4000-#4006       7 bytes  data at 117  shared with 0.0\n"},
      {"no name", PatchedSound([](AyCraft& c) { c.PutWord(sound::kTable + 4, 0); }),
       "  song 1          none\n"},
      {"a name of every kind of byte", PatchedSound([](AyCraft& c) {
         // Five bytes overwrite the first five letters of "Composer" and leave "ser", so the
         // expected line shows the escapes followed by the rest of the old name.
         c.PutBytes(sound::kAuthor, std::string("C\"\\\x1B\xC3", 5));
       }),
       "  author          \"C\\\"\\\\\\x1B\\xC3ser\"\n"},
  };
  // The report is searched for the line with its line end included, so text added after the
  // expected words fails the case as well.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out;
    AppendTextReport(CheckBytes("t.ay", c.bytes), true, out);
    EXPECT_NE(out.find(c.line), std::string::npos) << out;
  }
}

TEST(TextReportTest, PlayAndLengthLines) {
  // The results of playing and searching are filled in by hand, so no player or emulator runs here
  // and the wording is checked for exact values. Both vectors are indexed by song and are sized to
  // the file's two songs.
  FileReport report = CheckBytes("t.ay", testing::SoundTwoSongs());
  report.play.resize(2);
  report.play[0].outcome = SongPlay::Outcome::kStarted;
  report.play[0].warning = "Missing file data";
  report.play[0].levelDbfs = -12.34;
  report.play[0].toneHz = 440.04;
  report.play[0].sounds = true;
  report.play[1].outcome = SongPlay::Outcome::kRefused;
  report.play[1].warning = "File data missing";
  report.lengths.resize(2);
  // The suggested length is the intro and two rounds of the loop: 50 + 2 * 384 = 818 frames, or
  // 16.36 s. Song 0's entry is left empty, which the report shows as not measured. The machine's
  // own loop, the last two numbers, equals the loop found and so gets no words.
  report.lengths[1] = SongLength{SongEnd::kLoop, 50, 384, true, 818, 150, 50, 384};
  std::string out;
  AppendTextReport(report, true, out);
  // The play and length lines come after the memory line and before the next song, or before the
  // findings for the last song. Level and tone are rounded to one decimal: -12.34 becomes -12.3,
  // and 440.04 becomes 440.0.
  EXPECT_NE(out.find("    memory        ................................-...............-........"
                     ".......\n"
                     "    play          starts, warning \"Missing file data\", level -12.3 dBFS, "
                     "tone 440.0 Hz\n"
                     "    found length  not measured\n"
                     "  song 1"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("    play          does not start: \"File data missing\"\n"
                     "    found length  loop: intro 0:01.00 (50 frames), loop 0:07.68 (384 frames),"
                     " exact; suggested songlength 0:16.36 (818), fadelength 0:03.00 (150)\n"
                     "  findings"),
            std::string::npos)
      << out;

  // The remaining outcomes take song 0's place in turn. A song that does not sound is called
  // silent and its level of -80 is left out; one that sounds with a tone of 0 says that no tone
  // was found. A default SongPlay means the song was not played.
  const std::vector<std::pair<SongPlay, std::string>> plays = {
      {SongPlay{SongPlay::Outcome::kStarted, "", -80.0, 0.0, false}, "starts, silent"},
      {SongPlay{SongPlay::Outcome::kStarted, "", -20.0, 0.0, true},
       "starts, level -20.0 dBFS, no tone at the start"},
      {SongPlay{SongPlay::Outcome::kCrashed, "", 0, 0, false}, "crashed libgme (player-crash)"},
      {SongPlay{SongPlay::Outcome::kHung, "", 0, 0, false},
       "stopped at the time limit (player-hang)"},
      {SongPlay{}, "not played"},
  };
  for (const auto& [play, text] : plays) {
    report.play[0] = play;
    std::string lines;
    AppendTextReport(report, true, lines);
    // The expected text is tied to the label before it and to the next line after it, so leftover
    // words, such as a warning printed when it is empty, would fail the case.
    EXPECT_NE(lines.find("    play          " + text + "\n    found length"), std::string::npos)
        << lines;
  }
}

// Each way a song can end, in words; a song whose search failed names its finding.
TEST(TextReportTest, LengthLines) {
  FileReport report = CheckBytes("t.ay", testing::SoundTwoSongs());
  report.lengths.resize(2);
  // Where a loop is found, the suggestion is the intro and two loops: 1 + 2 * 1024 = 2049, and 40
  // + 2 * 50 = 140. With a loop of 40000 frames that would be 80000, more than 65535, so the
  // clamped value is stored and its flag adds the words about the most the format stores. The
  // machine's loop is named where its length differs from the loop found, as 6400 does from 50; a
  // differing intro alone, 83 against 81, adds nothing.
  const std::vector<std::pair<SongLength, std::string>> cases = {
      {SongLength{SongEnd::kLoop, 1, 1024, true, 2049, 250, 1, 1024},
       "loop: intro 0:00.02 (1 frame), loop 0:20.48 (1024 frames), exact; suggested songlength "
       "0:40.98 (2049), fadelength 0:05.00 (250)"},
      {SongLength{SongEnd::kLoop, 40, 50, true, 140, 250, 41, 6400},
       "loop: intro 0:00.80 (40 frames), loop 0:01.00 (50 frames), exact, the whole machine every "
       "2:08.00 (6400 frames); suggested songlength 0:02.80 (140), fadelength 0:05.00 (250)"},
      {SongLength{SongEnd::kLoop, 0, 40000, false, 65535, 250, 0, 0, true},
       "loop: intro 0:00.00 (0 frames), loop 13:20.00 (40000 frames), audible only; suggested "
       "songlength 21:50.70 (65535, the most the format stores), fadelength 0:05.00 (250)"},
      {SongLength{SongEnd::kSilence, 61, 0, false, 61, 0},
       "silence after 0:01.22 (61 frames); suggested songlength 0:01.22 (61), fadelength 0:00.00 "
       "(0)"},
      {SongLength{SongEnd::kSilence, 61, 0, true, 61, 0},
       "silence after 0:01.22 (61 frames), for ever; suggested songlength 0:01.22 (61), "
       "fadelength 0:00.00 (0)"},
      {SongLength{SongEnd::kRunaway, 11, 0, false, 11, 0},
       "runaway after 0:00.22 (11 frames): interrupts off and the CPU in bytes nothing put there; "
       "suggested songlength 0:00.22 (11), fadelength 0:00.00 (0)"},
      {SongLength{SongEnd::kNone, 0, 0, false, 45000, 250, 0, 0, false, 45000},
       "none within the window of 15:00.00 (45000 frames); suggested songlength 15:00.00 (45000), "
       "fadelength 0:05.00 (250)"},
      // Where what a listener hears repeats sooner, both, and the suggestion counts the heard.
      {SongLength{SongEnd::kLoop, 81, 2048, true, 2049, 250, 83, 2048, false, 0, 1, 1024},
       "loop: intro 0:01.62 (81 frames), loop 0:40.96 (2048 frames), exact; heard: intro 0:00.02 "
       "(1 frame), loop 0:20.48 (1024 frames); suggested songlength 0:40.98 (2049), fadelength "
       "0:05.00 (250)"},
      {SongLength{SongEnd::kNone, 0, 0, false, 45000, 250, 0, 0, false, 45000, 700, 96},
       "none within the window of 15:00.00 (45000 frames); heard: intro 0:14.00 (700 frames), "
       "loop 0:01.92 (96 frames); suggested songlength 15:00.00 (45000), fadelength 0:05.00 "
       "(250)"},
      // A heard loop equal to the search's own says nothing more.
      {SongLength{SongEnd::kLoop, 1, 1024, true, 2049, 250, 1, 1024, false, 0, 1, 1024},
       "loop: intro 0:00.02 (1 frame), loop 0:20.48 (1024 frames), exact; suggested songlength "
       "0:40.98 (2049), fadelength 0:05.00 (250)"},
  };
  // Song 0's length is replaced for each case while song 1 stays unmeasured. The search string
  // runs on to the heading of song 1, so it fixes the whole end of song 0's part; that there are
  // no script lines is checked apart because a report not made from a script must not offer them.
  for (const auto& [length, text] : cases) {
    SCOPED_TRACE(text);
    report.lengths[0] = length;
    std::string out;
    AppendTextReport(report, true, out);
    EXPECT_NE(out.find("    found length  " + text + "\n  song 1"), std::string::npos) << out;
    EXPECT_EQ(out.find("script lines"), std::string::npos);
  }
  // A script gets the lines to put into the song, in its own notation.
  report.script = true;
  // The case of 2049 frames is taken again, now for a script. Its length needs a fraction,
  // 0:40.98, while the fade of 250 frames is exactly five seconds and is written 0:05 with no
  // fraction, unlike in the line above it.
  report.lengths[0] = cases[0].first;
  std::string script;
  AppendTextReport(report, true, script);
  EXPECT_NE(script.find("(250)\n    script lines  songlength = 0:40.98\n"
                        "                  fadelength = 0:05\n  song 1"),
            std::string::npos)
      << script;
  // A search that crashed leaves the song unmeasured, and says so.
  Finding crash;
  // The finding is tied to its song by the song number, and song 1's length is still empty. The
  // report then adds the finding's code and position to "not measured"; without such a finding the
  // words stand alone, as the earlier cases show.
  crash.kind = FindingKind::kLengthCrash;
  crash.song = 1;
  crash.position = 24;
  crash.detail = "signal 11";
  report.findings.push_back(crash);
  std::string crashed;
  AppendTextReport(report, true, crashed);
  EXPECT_NE(crashed.find("    found length  not measured: length-crash at 24\n"), std::string::npos)
      << crashed;
}

// A song kept from libgme says which finding keeps it.
TEST(TextReportTest, NotPlayedForAReason) {
  FileReport report =
      CheckBytes("t.ay", PatchedSound([](AyCraft& c) { c.PutWord(sound::kList1 + 4, 0); }));
  // The play results keep their default, not played. The reason is therefore taken from the
  // inspection's own finding for song 1, and the same code and position show up in the play line
  // and in the findings.
  report.play.resize(2);
  std::string out;
  AppendTextReport(report, true, out);
  EXPECT_NE(out.find("    play          not played: null-pointer at 86\n"), std::string::npos)
      << out;
  // The finding's line says where the pointer is, in song and block numbers counted from 0, then
  // what the fault does and, in brackets, which player it concerns.
  EXPECT_NE(out.find("    error    null-pointer             at 86      song 1, block 0, block data "
                     "pointer: zero: libgme takes the data as missing and crashes when the song "
                     "starts [libgme]\n"),
            std::string::npos)
      << out;
}

TEST(TextReportTest, SummaryLine) {
  std::string out;
  // The four groups add up to the files, not the songs: 1100 + 80 + 41 + 13 = 1234. All the
  // numbers are grouped by thousands, and the second call below checks the singular for one file
  // and one song.
  AppendSummary(RunTotals{1234, 2019, 1100, 80, 41, 13}, out);
  EXPECT_EQ(out,
            "1,234 files, 2,019 songs: 1,100 without findings, 80 with notes only, 41 with "
            "warnings, 13 with errors\n");
  out.clear();
  AppendSummary(RunTotals{1, 1, 1, 0, 0, 0}, out);
  EXPECT_EQ(out,
            "1 file, 1 song: 1 without findings, 0 with notes only, 0 with warnings, 0 with "
            "errors\n");
}

// A file goes into one group alone, chosen by its most severe finding, so the groups add up to the
// number of files. File "c" has a note beside its warning and still leaves the count of notes at
// 1. The songs are 2 + 2 + 2 + 0 = 6, since bytes that are no such file add a file but no songs.
TEST(TextReportTest, TotalsCountByTheWorstFinding) {
  RunTotals totals;
  totals.Count(CheckBytes("a", testing::SoundTwoSongs()));  // no finding
  totals.Count(CheckBytes(                                  // a note only
      "b", PatchedSound([](AyCraft& c) { c.PutWord(sound::kPoints1 + 2, 0); })));
  totals.Count(CheckBytes(  // a warning and a note
      "c", PatchedSound([](AyCraft& c) {
        c.PutWord(sound::kPoints1 + 2, 0).PutWord(sound::kData1 + 4, 0);
      })));
  totals.Count(CheckBytes("d", "nothing"));  // errors, no songs
  EXPECT_EQ(totals.files, 4u);
  EXPECT_EQ(totals.songs, 6u);
  EXPECT_EQ(totals.withoutFindings, 1u);
  EXPECT_EQ(totals.withNotes, 1u);
  EXPECT_EQ(totals.withWarnings, 1u);
  EXPECT_EQ(totals.withErrors, 1u);
}

// Checks the framing before the content: the first line end found must be the last byte, so one
// report is one line and a script can read many of them line by line. Because the function returns
// a value it uses EXPECT, as gtest's ASSERT needs a void function; text that does not parse is
// reported and gives an empty value.
JsonValue ParsedLine(const std::string& line) {
  EXPECT_FALSE(line.empty());
  EXPECT_EQ(line.back(), '\n');
  EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line";
  const std::optional<JsonValue> value = testing::ParseJson(line);
  EXPECT_TRUE(value) << line;
  return value.value_or(JsonValue{});
}

TEST(JsonReportTest, FieldsOfAFile) {
  FileReport report =
      CheckBytes("t.ay", PatchedSound([](AyCraft& c) { c.PutWord(sound::kPoints1 + 2, 0); }));
  report.play.resize(2);
  report.play[0] = SongPlay{SongPlay::Outcome::kStarted, "", -12.34, 440.04, true};
  report.play[1] = SongPlay{SongPlay::Outcome::kRefused, "File data missing", 0, 0, false};
  std::string out;
  AppendJsonReport(report, out);
  const JsonValue json = ParsedLine(out);
  // The names are compared as a list with its order, so a member added, dropped, renamed or moved
  // fails here. Scripts read these names, which makes them part of the tool's interface. The play
  // member is there because the play results were filled in above.
  EXPECT_EQ(json.Names(),
            (std::vector<std::string>{"file", "file_version", "player_version", "first_song",
                                      "author", "misc", "ripper", "songs", "findings", "play"}));
  EXPECT_EQ(json.Find("file")->Bytes(), "t.ay");
  EXPECT_EQ(json.Find("file_version")->number, 0);
  EXPECT_EQ(json.Find("author")->Bytes(), "Composer");
  EXPECT_TRUE(json.Find("ripper")->is_null());
  const JsonValue& songs = *json.Find("songs");
  ASSERT_EQ(songs.array.size(), 2u);
  const JsonValue& second = songs.array[1];
  // No "length" member is expected among these, since no search results were put into the report.
  EXPECT_EQ(second.Names(),
            (std::vector<std::string>{"index", "name", "length_frames", "fade_frames", "hi_reg",
                                      "lo_reg", "stack", "init", "interrupt", "blocks"}));
  EXPECT_EQ(second.Find("index")->number, 1);
  EXPECT_EQ(second.Find("name")->Bytes(), "Second");
  EXPECT_EQ(second.Find("length_frames")->number, 100);
  EXPECT_EQ(second.Find("hi_reg")->number, 0x12);
  EXPECT_EQ(second.Find("lo_reg")->number, 0x34);
  EXPECT_EQ(second.Find("stack")->number, 0xF000);
  EXPECT_EQ(second.Find("init")->number, 0);
  EXPECT_EQ(second.Find("interrupt")->number, 0x4003);
  // The block's address and length come from song 1's block list, while the offset is the resolved
  // position in the file, the same 152 that the text report shows, not the stored pointer.
  const JsonValue& block = second.Find("blocks")->array.at(0);
  EXPECT_EQ(block.Names(), (std::vector<std::string>{"address", "length", "file_offset"}));
  EXPECT_EQ(block.Find("address")->number, 0x4000);
  EXPECT_EQ(block.Find("length")->number, 7);
  EXPECT_EQ(block.Find("file_offset")->number, 152);
  const JsonValue& finding = json.Find("findings")->array.at(0);
  EXPECT_EQ(finding.Names(),
            (std::vector<std::string>{"code", "severity", "players", "position", "message"}));
  EXPECT_EQ(finding.Find("code")->Bytes(), "init-zero");
  EXPECT_EQ(finding.Find("severity")->Bytes(), "note");
  ASSERT_EQ(finding.Find("players")->array.size(), 1u);
  EXPECT_EQ(finding.Find("players")->array[0].Bytes(), "all players");
  EXPECT_EQ(finding.Find("position")->number, 64);
  EXPECT_EQ(finding.Find("message")->Bytes(),
            "song 1: init 0: players call the first block's address");
  const JsonValue& play = *json.Find("play");
  ASSERT_EQ(play.array.size(), 2u);
  EXPECT_EQ(play.array[0].Names(),
            (std::vector<std::string>{"starts", "warning", "level_dbfs", "tone_hz"}));
  EXPECT_TRUE(play.array[0].Find("starts")->boolean);
  EXPECT_TRUE(play.array[0].Find("warning")->is_null());
  // The JSON carries the same one decimal as the text, so the -12.34 put in above reads back as
  // -12.3.
  EXPECT_DOUBLE_EQ(play.array[0].Find("level_dbfs")->number, -12.3);
  EXPECT_DOUBLE_EQ(play.array[0].Find("tone_hz")->number, 440.0);
  // For a refused song the warning holds the player's reason. Its level is null although the
  // struct holds 0, because 0 dBFS would read as a measured, full-scale level.
  EXPECT_FALSE(play.array[1].Find("starts")->boolean);
  EXPECT_EQ(play.array[1].Find("warning")->Bytes(), "File data missing");
  EXPECT_TRUE(play.array[1].Find("level_dbfs")->is_null());
}

// Every byte of a text comes back as the code point of the same value.
TEST(JsonReportTest, EveryByteKept) {
  std::string all;
  // The byte 0 is left out because it ends a text in the file. The path mixes a valid UTF-8 pair,
  // C3 A9, with a lone E9 and a control byte: the pair is kept as two code points and not joined
  // into one letter, which is what lets any path be turned back into its bytes.
  for (int c = 1; c < 256; ++c) all.push_back(static_cast<char>(c));
  const std::string path = "folder/\xC3\xA9t\xE9\x01.ay";
  AyCraft craft;
  craft.PutBytes(0, testing::SoundTwoSongs());
  // The text is added behind the sound file's own bytes and the author pointer at 12 is aimed at
  // it, so the positions of everything else stay as they were.
  craft.PutText(sound::kSize, all).Point(12, sound::kSize);
  std::string out;
  AppendJsonReport(CheckBytes(path, craft.bytes()), out);
  for (const char c : out) EXPECT_LT(static_cast<unsigned char>(c), 0x80) << "plain ASCII";
  const JsonValue json = ParsedLine(out);
  EXPECT_EQ(json.Find("file")->Bytes(), path);
  EXPECT_EQ(json.Find("author")->Bytes(), all);
}

// A text far longer than a finding's line, which both songs take as their name too: written whole
// wherever it is shown, each byte escaped, and read back whole from the JSON.
TEST(JsonReportTest, LongTextShownWholeInBothOutputs) {
  const std::string text(300, '\xE2');
  AyCraft craft;
  craft.PutBytes(0, testing::SoundTwoSongs());
  craft.PutText(sound::kSize, text).Point(12, sound::kSize);
  // The two song table entries are four bytes apart and each begins with the name's pointer. With
  // the author that makes three pointers to one text, so the output holds three full copies of it.
  craft.Point(sound::kTable, sound::kSize).Point(sound::kTable + 4, sound::kSize);
  const FileReport report = CheckBytes("t.ay", craft.bytes());
  std::string quoted = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) quoted += "\\xE2";
  quoted += "\"\n";
  std::string out;
  AppendTextReport(report, true, out);
  for (const std::string label :
       {"  author          ", "  song 0          ", "  song 1          "}) {
    EXPECT_NE(out.find(label + quoted), std::string::npos) << label;
  }
  std::string json;
  AppendJsonReport(report, json);
  const JsonValue parsed = ParsedLine(json);
  EXPECT_EQ(parsed.Find("author")->Bytes(), text);
  const std::vector<JsonValue>& songs = parsed.Find("songs")->array;
  ASSERT_EQ(songs.size(), 2u);
  for (const JsonValue& song : songs) EXPECT_EQ(song.Find("name")->Bytes(), text);

  // Written out after each song, each output comes in the same bytes, and no piece holds all
  // three copies of the text (shown in `per_byte` characters a byte).
  const auto in_pieces = [&](std::size_t per_byte, const auto& append) {
    std::string pieces;
    std::string buffer;
    std::vector<std::size_t> sizes;
    append(buffer, [&] {
      sizes.push_back(buffer.size());
      pieces += buffer;
      buffer.clear();
    });
    // Two songs give two calls. The first piece holds the author and song 0's name, two copies of
    // the text, so for the text report it must stay below 3 * 300 * 4 = 3600 bytes and for the
    // JSON below 3 * 300 * 6 = 5400.
    EXPECT_EQ(sizes.size(), 2u);
    for (const std::size_t size : sizes) EXPECT_LT(size, 3 * text.size() * per_byte);
    // What is written after the last song, the findings among it, is left in the buffer for the
    // caller, and without it the pieces would not equal the whole output.
    return pieces + buffer;
  };
  EXPECT_EQ(in_pieces(4,
                      [&](std::string& buffer, const SongAppended& drain) {
                        AppendTextReport(report, true, buffer, drain);
                      }),
            out);
  EXPECT_EQ(
      in_pieces(6, [&](std::string& buffer,
                       const SongAppended& drain) { AppendJsonReport(report, buffer, drain); }),
      json);
}

TEST(JsonReportTest, FilesWithoutAnInspection) {
  // A report with a path and one finding but no inspection, as for a file that could not be read.
  // Members about the header are still written, as null, and the songs and players are empty
  // lists, so a script finds the same names in each report.
  FileReport report;
  report.path = "gone.ay";
  Finding finding;
  finding.kind = FindingKind::kUnreadableFile;
  finding.detail = "File not found";
  report.findings.push_back(finding);
  std::string out;
  AppendJsonReport(report, out);
  const JsonValue json = ParsedLine(out);
  for (const char* name :
       {"file_version", "player_version", "first_song", "author", "misc", "ripper"}) {
    EXPECT_TRUE(json.Find(name)->is_null()) << name;
  }
  EXPECT_TRUE(json.Find("songs")->array.empty());
  const JsonValue& only = json.Find("findings")->array.at(0);
  EXPECT_EQ(only.Find("code")->Bytes(), "unreadable-file");
  EXPECT_TRUE(only.Find("position")->is_null());
  EXPECT_TRUE(only.Find("players")->array.empty());
  EXPECT_EQ(only.Find("message")->Bytes(), "the file cannot be read: File not found");
  // The play member is the exception: with no play results it is left out altogether, and Find
  // gives a null pointer for a name that is not there.
  EXPECT_EQ(json.Find("play"), nullptr);
}

// A script that does not build: the finding's detail is kestrune's report without the line end
// that closes it, and the JSON string of its message holds no control byte, the line end within
// the report escaped, and reads back as the report's bytes.
TEST(JsonReportTest, ScriptsThatDoNotBuild) {
  const std::filesystem::path folder = testing::MakeTemporaryFolder("kestrune-check-json-");
  // The second line holds a number that does not parse, which gives the error its line number 2.
  // The other case's file is not created, so that its report comes from a failed read and has a
  // line end in its middle.
  testing::WriteFile(folder / "bad.ini", "newsong\r\nsonglength = 1x\r\n");
  const struct {
    std::string name;
    std::string detail;
  } cases[] = {
      {"bad.ini", "Error in line number 2: Can not evalute numeric value"},
      {"gone.ini", "Exception EInOutError in module kestrune at 00401010.\nFile not found."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CheckInput input;
    input.path = (folder / c.name).string();
    input.script = true;
    const FileReport report = CheckOne(input);
    ASSERT_EQ(report.findings.size(), 1u);
    EXPECT_EQ(report.findings[0].detail, c.detail);
    // The raw report keeps its closing CR LF while the finding's detail drops it; a line end
    // inside the report stays in both.
    EXPECT_EQ(report.buildReport, c.detail + "\r\n") << "kestrune's report, as it prints it";
    std::string out;
    AppendJsonReport(report, out);
    // The loop stops one short of the end, because the last byte is the line end that closes the
    // report and is the only control byte allowed.
    for (std::size_t i = 0; i + 1 < out.size(); ++i) {
      EXPECT_GE(static_cast<unsigned char>(out[i]), 0x20) << "a control byte at " << i;
    }
    const JsonValue json = ParsedLine(out);
    const JsonValue& finding = json.Find("findings")->array.at(0);
    EXPECT_EQ(finding.Find("code")->Bytes(), "script-error");
    EXPECT_EQ(finding.Find("message")->Bytes(),
              "the script does not build, and kestrune reports: " + c.detail);
  }
  // Whatever a detail holds reaches the JSON text escaped and comes back byte for byte.
  FileReport report;
  report.path = "x.ay";
  Finding finding;
  finding.kind = FindingKind::kUnreadableFile;
  // The length of 13 takes in the literal's closing zero, so the detail ends in a zero byte. The
  // search below stops before it, and the comparison after parsing shows that it comes back too.
  finding.detail = std::string("a\r\nb\tc\x01\x1F\x7F\"\\\xE9", 13);
  report.findings.push_back(finding);
  std::string out;
  AppendJsonReport(report, out);
  EXPECT_NE(out.find("a\\u000D\\u000Ab\\u0009c\\u0001\\u001F\\u007F\\\"\\\\\\u00E9"),
            std::string::npos)
      << out;
  EXPECT_EQ(ParsedLine(out).Find("findings")->array.at(0).Find("message")->Bytes(),
            "the file cannot be read: " + finding.detail);
  // Given an error code, remove_all reports a failure there and does not throw, so trouble in
  // clearing up does not fail the test.
  std::error_code error;
  std::filesystem::remove_all(folder, error);
}

// Song data and points that are not there are null, not zero; a length found by emulation is an
// object of its own, and null for a song not measured.
TEST(JsonReportTest, MissingRecordsAndLengths) {
  // The zeroed word is song 1's pointer to its stack, init and interrupt addresses. The song data
  // themselves are still there, so its length of 100 frames stays a number while those three
  // become null.
  FileReport report =
      CheckBytes("t.ay", PatchedSound([](AyCraft& c) { c.PutWord(sound::kData1 + 10, 0); }));
  report.lengths.resize(2);
  report.lengths[0] = SongLength{SongEnd::kSilence, 0, 0, false, 300, 0};
  std::string out;
  AppendJsonReport(report, out);
  const JsonValue json = ParsedLine(out);
  const JsonValue& second = json.Find("songs")->array.at(1);
  EXPECT_EQ(second.Find("length_frames")->number, 100);
  for (const char* name : {"stack", "init", "interrupt"}) {
    EXPECT_TRUE(second.Find(name)->is_null()) << name;
  }
  // The member has three states. It is an object for a song that was measured, null where the
  // search ran but gave nothing for the song, and absent when the report has no search results, as
  // checked at the end.
  ASSERT_NE(second.Find("length"), nullptr);
  EXPECT_TRUE(second.Find("length")->is_null());
  const JsonValue* length = json.Find("songs")->array.at(0).Find("length");
  ASSERT_NE(length, nullptr);
  EXPECT_EQ(length->Names(),
            (std::vector<std::string>{"end", "intro_frames", "loop_frames", "exact",
                                      "suggested_length_frames", "suggested_fade_frames",
                                      "machine_intro_frames", "machine_loop_frames",
                                      "heard_intro_frames", "heard_loop_frames",
                                      "suggestion_clamped", "songlength", "fadelength"}));
  EXPECT_EQ(length->Find("end")->Bytes(), "silence");
  // A heard loop of 0 frames means none was found and becomes null, but the heard intro beside it
  // is written as 0, so a script has to look at the loop to know whether there is one.
  EXPECT_EQ(length->Find("heard_intro_frames")->number, 0);
  EXPECT_TRUE(length->Find("heard_loop_frames")->is_null());
  EXPECT_EQ(length->Find("suggested_length_frames")->number, 300);
  // The last two members repeat the suggestion in script notation, where 300 frames are six whole
  // seconds and need no fraction.
  EXPECT_EQ(length->Find("songlength")->Bytes(), "0:06");
  EXPECT_EQ(length->Find("fadelength")->Bytes(), "0:00");
  // A heard loop is a number beside the machine's values.
  report.lengths[0] =
      SongLength{SongEnd::kLoop, 81, 2048, true, 2049, 250, 83, 2048, false, 0, 1, 1024};
  std::string heard;
  AppendJsonReport(report, heard);
  const JsonValue heardJson = ParsedLine(heard);
  const JsonValue* loop = heardJson.Find("songs")->array.at(0).Find("length");
  EXPECT_EQ(loop->Find("loop_frames")->number, 2048);
  EXPECT_EQ(loop->Find("heard_intro_frames")->number, 1);
  EXPECT_EQ(loop->Find("heard_loop_frames")->number, 1024);

  // Without the search, no song has the member at all.
  report.lengths.clear();
  std::string plain;
  AppendJsonReport(report, plain);
  EXPECT_EQ(ParsedLine(plain).Find("songs")->array.at(0).Find("length"), nullptr);
}

}  // namespace
}  // namespace kestrune::check
