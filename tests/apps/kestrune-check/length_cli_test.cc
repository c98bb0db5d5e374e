// kestrune-check --length run as a user runs it, on files that the real kestrune builds from the
// song length test tunes (tests/length/tunes): the lines of the text report, the JSON objects,
// the lines a script is to take, the options and their errors, and the same output whatever -j.
// Without play checks (--no-play) unless libgme is there; without libz80ex the program has no
// length search, and only its usage error is checked.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "check/check_files.h"
#include "support/file_bytes.h"
#include "support/json_value.h"
#include "support/run_program.h"
#include "support/script_text.h"

namespace kestrune::check {
namespace {

namespace fs = std::filesystem;

// The songs of the test file, each a tune of tests/length/tunes with what its source says the
// search finds (tests/length/tunes_test.cc checks the same against the search itself).
struct TuneSong {
  // Names three things at once in Script(): the song's name, its code file (tune + ".bin"), and so
  // one of the four files SetUp() copies. A new tune here needs its file added to SetUp()'s list
  // too.
  std::string tune;
  // Kept as script text, not a number. The three stepper songs load the same code at #8000 and
  // differ only in this entry point: #8000, #8006 and #8009.
  std::string init;
  // Written to the script as hireg and loreg. In the stepper rows 40 and 50 are also the frames
  // expected as intro and loop; the other tunes are given 0 for both.
  int hiReg = 0;
  int loReg = 0;
  std::string found;  // the text report's line after "found length"
  // The JSON object's fields
  std::string end;
  // In frames. For an end by silence or runaway this holds the frames before that end (61 and 11)
  // and loop stays 0, which is how the JSON object reports them as well.
  int intro = 0;
  int loop = 0;
  bool exact = false;
  // In frames, with the default options. A loop suggests its intro and two periods: 40 + 2 * 50 =
  // 140 for stepper, 20 + 2 * 36 = 92 for cpc, each with a fade of 250. Silence and runaway
  // suggest the frames before the end and no fade.
  int suggestedLength = 0;
  int suggestedFade = 0;
  // The script form of the suggested frames at 50 a second, without the trailing zeros of the text
  // report: 140 frames are 2.80 s in the report but "0:02.8" here, and a fade of 250 is "0:05". 61
  // frames need both decimals, "0:01.22".
  std::string songlength;  // the script's lines
  std::string fadelength;
};

// The order is the song order in tunes.ay, and tests rely on positions: 0 for the exact stepper
// loop, 1 for the one that is audible only, 2 for the one with a machine period. Add new songs at
// the end, or adjust those tests.
const std::vector<TuneSong>& Songs() {
  static const std::vector<TuneSong> songs = {
      {"stepper", "#8000", 40, 50,
       "loop: intro 0:00.80 (40 frames), loop 0:01.00 (50 frames), exact; suggested songlength "
       "0:02.80 (140), fadelength 0:05.00 (250)",
       "loop", 40, 50, true, 140, 250, "0:02.8", "0:05"},
      {"stepper", "#8006", 40, 50,
       "loop: intro 0:00.80 (40 frames), loop 0:01.00 (50 frames), audible only; suggested "
       "songlength 0:02.80 (140), fadelength 0:05.00 (250)",
       "loop", 40, 50, false, 140, 250, "0:02.8", "0:05"},
      {"stepper", "#8009", 40, 50,
       "loop: intro 0:00.80 (40 frames), loop 0:01.00 (50 frames), exact, the whole machine "
       "every 2:08.00 (6400 frames); suggested songlength 0:02.80 (140), fadelength 0:05.00 (250)",
       "loop", 40, 50, true, 140, 250, "0:02.8", "0:05"},
      {"silence", "#8000", 0, 0,
       "silence after 0:01.22 (61 frames), for ever; suggested songlength 0:01.22 (61), "
       "fadelength 0:00.00 (0)",
       "silence", 61, 0, true, 61, 0, "0:01.22", "0:00"},
      {"runaway", "#8000", 0, 0,
       "runaway after 0:00.22 (11 frames): interrupts off and the CPU in bytes nothing put "
       "there; suggested songlength 0:00.22 (11), fadelength 0:00.00 (0)",
       "runaway", 11, 0, false, 11, 0, "0:00.22", "0:00"},
      {"cpc", "#8000", 0, 0,
       "loop: intro 0:00.40 (20 frames), loop 0:00.72 (36 frames), exact; suggested songlength "
       "0:01.84 (92), fadelength 0:05.00 (250)",
       "loop", 20, 36, true, 92, 250, "0:01.84", "0:05"},
  };
  return songs;
}

// The leading :: reaches googletest; the testing:: names without it are the helpers from support/.
class LengthCli : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = testing::MakeTemporaryFolder("kestrune-check-length-");
    // Without the search only the empty folder is made, so a test that runs in such a build must
    // write its own input file.
    if (!KESTRUNE_CHECK_HAS_LENGTH) return;
    for (const std::string tune : {"stepper", "silence", "runaway", "cpc"}) {
      fs::copy_file(fs::path(KESTRUNE_LENGTH_TUNES_DIR) / (tune + ".bin"),
                    folder_ / (tune + ".bin"));
    }
    // No lengths are given, so each song is stored as 3:00 without a fade. The stored values thus
    // differ from the suggested ones, and a search that merely echoed the file would not pass.
    testing::WriteFile(folder_ / "tunes.ini", Script({}));
    const testing::ProgramRun built = testing::RunProgram(KESTRUNE_BINARY, {"tunes.ini"}, folder_);
    // Tests read the tunes.ay built here. A fatal failure in SetUp() makes googletest skip the
    // test body, so a failed build is reported once, with its output, and not as a missing file.
    ASSERT_EQ(built.exit_status, 0) << built.output;
  }
  void TearDown() override {
    // The overload taking an error code does not throw, so a folder that cannot be removed does
    // not fail the test.
    std::error_code error;
    fs::remove_all(folder_, error);
  }

  // The script of the test file; `lengths` gives each song's songlength and fadelength lines,
  // else 3:00 and none.
  static std::string Script(const std::vector<std::pair<std::string, std::string>>& lengths) {
    std::vector<std::string> lines = {"author = Kestrune tests", "misc = song length test tunes"};
    for (std::size_t i = 0; i < Songs().size(); ++i) {
      const TuneSong& song = Songs()[i];
      lines.push_back("newsong");
      lines.push_back("name = " + song.tune);
      // Decided song by song: a list shorter than Songs() gives its lines to the first songs, and
      // the rest fall back to 3:00.
      if (i < lengths.size()) {
        lines.push_back("songlength = " + lengths[i].first);
        lines.push_back("fadelength = " + lengths[i].second);
      } else {
        lines.push_back("songlength = 3:00");
      }
      lines.push_back("hireg = " + std::to_string(song.hiReg));
      lines.push_back("loreg = " + std::to_string(song.loReg));
      lines.push_back("stack = #7FFE");
      lines.push_back("init = " + song.init);
      // The same for all songs; only init varies. With the code loaded at #8000, the interrupt
      // entry is byte 3 of the file and init #8006 is byte 6.
      lines.push_back("interrupt = #8003");
      lines.push_back("codename = " + song.tune + ".bin");
      lines.push_back("codeaddress = #8000");
    }
    std::string text;
    for (const std::string& line : lines) text += testing::Script({line});
    return text;
  }

  // Runs in folder_, so file names are given, and printed, relative to it. Error output is
  // captured apart from the report, which lets tests compare the report exactly. Play checks are
  // off unless asked for, so that the results don't depend on libgme being there.
  testing::ProgramRun Check(std::vector<std::string> arguments, bool play = false) {
    if (!play) arguments.insert(arguments.begin(), "--no-play");
    testing::RunOptions options;
    options.errors = testing::StandardError::kCaptured;
    return testing::RunProgram(KESTRUNE_CHECK_BINARY, arguments, folder_, options);
  }

  // The text of the lines of `output` that begin with `label` after four blanks, in order.
  static std::vector<std::string> Lines(const std::string& output, const std::string& label) {
    std::vector<std::string> found;
    const std::string start = "    " + label;
    for (std::size_t at = 0; at < output.size();) {
      const std::size_t end = output.find('\n', at);
      const std::string line = output.substr(at, end - at);
      // The text starts at column 18: four blanks, a label of twelve characters ("found length",
      // "script lines") and two blanks. A matching line shorter than that would make substr throw,
      // so another label has to keep to this column.
      if (line.rfind(start, 0) == 0) found.push_back(line.substr(18));
      // A last line without a newline gives npos, for which the substr above takes the rest of the
      // output; moving to the end then stops the loop.
      at = end == std::string::npos ? output.size() : end + 1;
    }
    return found;
  }

  fs::path folder_;
};

// Has to be a macro: GTEST_SKIP returns from the function it stands in, so inside a helper
// function it would leave only the helper and the test would go on.
#define SKIP_WITHOUT_LENGTH()                                                             \
  if (!KESTRUNE_CHECK_HAS_LENGTH) {                                                       \
    GTEST_SKIP() << "kestrune-check was built without libz80ex: no length search to run"; \
  }

// The reverse of the other tests: it runs only in a build without the search, where SetUp() has
// built no tunes.ay, hence its own a.ay.
TEST_F(LengthCli, WithoutTheLengthSearchItIsAUsageError) {
  if (KESTRUNE_CHECK_HAS_LENGTH) GTEST_SKIP() << "kestrune-check has the length search";
  testing::WriteFile(folder_ / "a.ay", testing::SoundTwoSongs());
  const testing::ProgramRun run = Check({"--length", "a.ay"});
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(run.output, "");
  EXPECT_NE(run.errors.find("--length needs libz80ex, and this kestrune-check was built without "
                            "the length search"),
            std::string::npos)
      << run.errors;
}

TEST_F(LengthCli, TheVersionSaysWhetherTheSearchIsIn) {
  const testing::ProgramRun run = Check({"--version"});
  EXPECT_EQ(run.exit_status, 0);
  // With the search the text stops after "1.", leaving the rest of the library's version open;
  // without it the whole end of the line is fixed.
  const std::string tail = KESTRUNE_CHECK_HAS_LENGTH ? "; length: libz80ex 1." : "; length: no)\n";
  EXPECT_NE(run.output.find(tail), std::string::npos) << run.output;
}

TEST_F(LengthCli, EachSongsLineInTheText) {
  SKIP_WITHOUT_LENGTH();
  // A window of 3:00 is 9000 frames at 50 a second, enough for the machine period of 6400 frames
  // expected of the third song. With a shorter window that line could change.
  const testing::ProgramRun run = Check({"--length", "--window", "3:00", "tunes.ay"});
  EXPECT_EQ(run.exit_status, 0) << run.output << run.errors;
  std::vector<std::string> expected;
  for (const TuneSong& song : Songs()) expected.push_back(song.found);
  EXPECT_EQ(Lines(run.output, "found length  "), expected) << run.output;
  EXPECT_EQ(Lines(run.output, "script lines"), std::vector<std::string>()) << "not a script";
  // Without --length the report has no such line.
  EXPECT_EQ(Lines(Check({"tunes.ay"}).output, "found length"), std::vector<std::string>());
}

TEST_F(LengthCli, EachSongsObjectInTheJson) {
  SKIP_WITHOUT_LENGTH();
  const testing::ProgramRun run = Check({"--length", "--json", "--window", "3:00", "tunes.ay"});
  EXPECT_EQ(run.exit_status, 0) << run.errors;
  // Only the first line is parsed, the object of the one file given.
  const std::optional<testing::JsonValue> json =
      testing::ParseJson(run.output.substr(0, run.output.find('\n')));
  ASSERT_TRUE(json) << run.output;
  const std::vector<testing::JsonValue>& songs = json->Find("songs")->array;
  ASSERT_EQ(songs.size(), Songs().size());
  for (std::size_t i = 0; i < songs.size(); ++i) {
    const TuneSong& song = Songs()[i];
    SCOPED_TRACE(song.found);
    const testing::JsonValue* length = songs[i].Find("length");
    ASSERT_NE(length, nullptr);
    ASSERT_EQ(length->type, testing::JsonValue::Type::kObject);
    // Checks the order of the first six members only. What follows can differ by song, such as
    // machine_loop_frames, which is looked up below for the third song alone.
    const std::vector<std::string> names(length->Names().begin(), length->Names().begin() + 6);
    EXPECT_EQ(names,
              (std::vector<std::string>{"end", "intro_frames", "loop_frames", "exact",
                                        "suggested_length_frames", "suggested_fade_frames"}));
    EXPECT_EQ(length->Find("end")->Bytes(), song.end);
    EXPECT_EQ(length->Find("intro_frames")->number, song.intro);
    EXPECT_EQ(length->Find("loop_frames")->number, song.loop);
    EXPECT_EQ(length->Find("exact")->boolean, song.exact);
    EXPECT_EQ(length->Find("suggested_length_frames")->number, song.suggestedLength);
    EXPECT_EQ(length->Find("suggested_fade_frames")->number, song.suggestedFade);
    EXPECT_EQ(length->Find("songlength")->Bytes(), song.songlength);
    EXPECT_EQ(length->Find("fadelength")->Bytes(), song.fadelength);
  }
  EXPECT_EQ(songs[2].Find("length")->Find("machine_loop_frames")->number, 6400);
}

// For a script, the lines to put into each song; put in, they build a file that stores the
// suggested lengths.
TEST_F(LengthCli, AScriptGetsTheLinesToPutIntoEachSong) {
  SKIP_WITHOUT_LENGTH();
  const testing::ProgramRun run = Check({"--length", "--window", "3:00", "tunes.ini"});
  EXPECT_EQ(run.exit_status, 0) << run.output << run.errors;
  EXPECT_NE(run.output.find("tunes.ini: script built in memory, 6 songs"), std::string::npos);
  // Both are filled from the same table: expected is flat, two lines per song as printed, while
  // lengths keeps the pairs that Script() takes for the second build.
  std::vector<std::string> expected;
  std::vector<std::pair<std::string, std::string>> lengths;
  for (const TuneSong& song : Songs()) {
    expected.push_back("songlength = " + song.songlength);
    expected.push_back("fadelength = " + song.fadelength);
    lengths.emplace_back(song.songlength, song.fadelength);
  }
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < run.output.size();) {
    const std::size_t end = run.output.find('\n', at);
    const std::string line = run.output.substr(at, end - at);
    // Lines() won't do here, because only the first line of a song's block bears the label and the
    // next is indented by 18 blanks instead. Both prefixes are 18 long, so the cut below fits
    // either. Any other report line indented as far would be collected too and fail the
    // comparison.
    if (line.rfind("    script lines  ", 0) == 0 || line.rfind(std::string(18, ' '), 0) == 0) {
      lines.push_back(line.substr(18));
    }
    at = end == std::string::npos ? run.output.size() : end + 1;
  }
  EXPECT_EQ(lines, expected) << run.output;

  // The round trip: the suggested times go into a script, kestrune builds it, and the file is read
  // back without --length, so the numbers are the stored ones. "0:01.84" has to come back as
  // exactly 92 frames, which shows that the printed decimals lose nothing.
  testing::WriteFile(folder_ / "measured.ini", Script(lengths));
  ASSERT_EQ(testing::RunProgram(KESTRUNE_BINARY, {"measured.ini"}, folder_).exit_status, 0);
  const testing::ProgramRun stored = Check({"--json", "measured.ay"});
  const std::optional<testing::JsonValue> json =
      testing::ParseJson(stored.output.substr(0, stored.output.find('\n')));
  ASSERT_TRUE(json) << stored.output;
  for (std::size_t i = 0; i < Songs().size(); ++i) {
    const testing::JsonValue& song = json->Find("songs")->array.at(i);
    EXPECT_EQ(song.Find("length_frames")->number, Songs()[i].suggestedLength) << i;
    EXPECT_EQ(song.Find("fade_frames")->number, Songs()[i].suggestedFade) << i;
  }
}

TEST_F(LengthCli, TheOptionsChangeTheSearchAndTheSuggestion) {
  SKIP_WITHOUT_LENGTH();
  const testing::ProgramRun more = Check({"--length", "--window", "3:00", "--loops", "3", "--fade",
                                          "2.5", "--silence", "0.5", "tunes.ay"});
  EXPECT_EQ(more.exit_status, 0) << more.errors;
  const std::vector<std::string> found = Lines(more.output, "found length  ");
  ASSERT_EQ(found.size(), Songs().size()) << more.output;
  // Three periods now: 40 + 3 * 50 = 190 frames, or 3.80 s, and a fade of 2.5 * 50 = 125 frames.
  EXPECT_EQ(
      found[0],
      "loop: intro 0:00.80 (40 frames), loop 0:01.00 (50 frames), exact; suggested songlength "
      "0:03.80 (190), fadelength 0:02.50 (125)");
  // The free-running counter keeps the machine from repeating: within a window of 2 s the
  // sound's loop has no two periods, and nothing ends the song.
  const testing::ProgramRun short_window =
      Check({"--length", "--window", "0:02", "--frame-tstates", "69888", "tunes.ay"});
  // Song 1 is the stepper whose loop is audible only. Its intro and two periods take 40 + 2 * 50 =
  // 140 frames, more than the 100 of the window, so the window itself becomes the suggested
  // length, with the default fade of 250.
  EXPECT_EQ(Lines(short_window.output, "found length  ").at(1),
            "none within the window of 0:02.00 (100 frames); suggested songlength 0:02.00 (100), "
            "fadelength 0:05.00 (250)")
      << short_window.output;
}

// Not skipped without the search: a bad option value has to be reported ahead of the missing
// library, or these messages would not appear in such a build.
TEST_F(LengthCli, OptionErrors) {
  testing::WriteFile(folder_ / "a.ay", testing::SoundTwoSongs());
  // One case per option has the longer message, the others only its start. The limits are whole
  // frames at 50 a second: 0.02 s is one frame, 1310.7 s is 65535 and 333:20 is 1000000. Values
  // just past a limit, such as 333:21 and 1001, are among the cases.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--length", "--loops", "0", "a.ay"}, "--loops needs a number of loop periods"},
      {{"--length", "--loops", "1001", "a.ay"}, "--loops needs"},
      {{"--length", "--loops"}, "--loops needs a value"},
      {{"--length", "--fade", "-1", "a.ay"}, "--fade needs a number of seconds from 0 to 1310.7"},
      {{"--length", "--fade", "1311", "a.ay"}, "--fade needs"},
      {{"--length", "--silence", "0", "a.ay"}, "--silence needs a number of seconds from 0.02"},
      {{"--length", "--silence", "0.001", "a.ay"}, "--silence needs"},
      {{"--length", "--window", "15", "a.ay"}, "--window needs a time M:SS from 0:01 to 333:20"},
      {{"--length", "--window", "0:00", "a.ay"}, "--window needs"},
      {{"--length", "--window", "1:60", "a.ay"}, "--window needs"},
      {{"--length", "--window", "1:5", "a.ay"}, "--window needs"},
      {{"--length", "--window", "333:21", "a.ay"}, "--window needs"},
      {{"--length", "--frame-tstates", "999", "a.ay"},
       "--frame-tstates needs a number of T-states from 1000 to 1000000"},
      {{"--length", "--frame-tstates", "1000001", "a.ay"}, "--frame-tstates needs"},
      {{"--loops", "2", "a.ay"}, "--loops goes with --length"},
      {{"--window", "1:00", "a.ay"}, "--window goes with --length"},
      {{"--length", "--wav", "out.wav", "a.ay"}, "--wav prints no report"},
  };
  for (const auto& [arguments, message] : cases) {
    // Traces the arguments and not the message, since several cases share one, such as "--window
    // needs".
    SCOPED_TRACE(::testing::PrintToString(arguments));
    const testing::ProgramRun run = Check(arguments);
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_EQ(run.output, "");
    EXPECT_NE(run.errors.find("kestrune-check: " + message), std::string::npos) << run.errors;
  }
}

// A song kept from libgme is not measured, and says why; the others are.
TEST_F(LengthCli, ASongKeptFromLibgmeIsNotMeasured) {
  SKIP_WITHOUT_LENGTH();
  // Spoils one pointer of the second song, which the report then names as outside the file; the
  // first song is left as it was.
  testing::WriteFile(folder_ / "bad.ay", testing::PatchedSound([](testing::AyCraft& c) {
                       c.Point(testing::sound::kList1 + 4, -200);
                     }));
  const testing::ProgramRun text = Check({"--length", "--window", "0:10", "bad.ay"});
  // One refused song is enough for status 1, although the other song is still searched and
  // reported.
  EXPECT_EQ(text.exit_status, 1);
  const std::vector<std::string> found = Lines(text.output, "found length  ");
  ASSERT_EQ(found.size(), 2u) << text.output;
  // Only that a search took place is checked, not what it found.
  EXPECT_EQ(found[0].rfind("not measured", 0), std::string::npos) << found[0];
  EXPECT_EQ(found[1], "not measured: pointer-outside-file at 86");
  const testing::ProgramRun json = Check({"--length", "--json", "--window", "0:10", "bad.ay"});
  const std::optional<testing::JsonValue> parsed = testing::ParseJson(json.output);
  ASSERT_TRUE(parsed) << json.output;
  EXPECT_EQ(parsed->Find("songs")->array.at(0).Find("length")->type,
            testing::JsonValue::Type::kObject);
  // The member stays in the object and holds null, so a reader can tell a song that was not
  // measured from a run without --length.
  EXPECT_TRUE(parsed->Find("songs")->array.at(1).Find("length")->is_null());
}

// The output is the same however many searches (and play checks, where libgme is there) run at
// once: over a folder of several files, text and JSON alike.
TEST_F(LengthCli, TheSameOutputWhateverTheJobs) {
  SKIP_WITHOUT_LENGTH();
  fs::create_directories(folder_ / "many");
  for (const std::string name : {"a.ay", "b.ay", "c.ay"}) {
    fs::copy_file(folder_ / "tunes.ay", folder_ / "many" / name);
  }
  // A file with a refused song among good ones, so the comparison also covers a song that skips
  // the search. It is also a reason for the status of 1 expected from both runs.
  testing::WriteFile(folder_ / "many" / "d.ay", testing::PatchedSound([](testing::AyCraft& c) {
                       c.Point(testing::sound::kList1 + 4, -200);
                     }));
  const bool play = KESTRUNE_CHECK_HAS_PLAY;
  for (const bool json : {false, true}) {
    SCOPED_TRACE(json ? "json" : "text");
    std::vector<std::string> arguments = {"--length", "--window", "1:00", "--seconds", "0.5"};
    if (json) arguments.push_back("--json");
    std::vector<std::string> one = arguments;
    one.insert(one.end(), {"-j", "1", "many"});
    std::vector<std::string> four = arguments;
    four.insert(four.end(), {"-j", "4", "many"});
    const testing::ProgramRun serial = Check(one, play);
    const testing::ProgramRun parallel = Check(four, play);
    EXPECT_EQ(serial.exit_status, 1);
    EXPECT_EQ(parallel.exit_status, 1);
    // Files and songs must come out in the same order even when a later search finishes first.
    EXPECT_EQ(serial.output, parallel.output);
    // Every song has its line or its object: 3 files of the tunes, and 2 songs of the other.
    std::size_t marks = 0;
    // Counting guards against two outputs that are equal because both lack songs: 3 * 6 + 2 = 20
    // marks are due. In JSON the refused song counts through its null. The opening quote in the
    // marks keeps "songlength" from matching.
    for (const std::string& mark : json
                                       ? std::vector<std::string>{"\"length\":{", "\"length\":null"}
                                       : std::vector<std::string>{"    found length  "}) {
      for (std::size_t at = serial.output.find(mark); at != std::string::npos;
           at = serial.output.find(mark, at + 1)) {
        ++marks;
      }
    }
    EXPECT_EQ(marks, 3 * Songs().size() + 2) << serial.output.substr(0, 2000);
  }
}

}  // namespace
}  // namespace kestrune::check
