/*
 * Holds the command line of kestrune-rip to tables of words and results. ParseRipArguments gives
 * back one structure in every case: its action says whether to rip, show help or the version, or
 * report a usage error, and the rest holds what was read up to then. One test compares all those
 * fields for lines that are accepted, the other the action and the exact message for lines that
 * are refused. The reading goes from left to right and stops at a help or version word or at the
 * first wrong one.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kestrune-rip/rip_options.h"

namespace kestrune::rip {
namespace {

using Action = RipArguments::Action;

// Command lines that are read, and what they read as.
TEST(RipOptionsTest, CommandLines) {
  // Rows are filled by position, so the fields must keep this order. The first row, with just a
  // snapshot, shows the defaults: 1500 frames, 9000 frames to verify, one song, no init address
  // and empty texts. An option given twice keeps its last value, so --init 0X0 followed by --init
  // 49152 gives 49152.
  const struct {
    std::vector<std::string> arguments;
    Action action;
    const char* snapshot;
    const char* folder;
    const char* rom;
    bool json, force;
    std::uint32_t frames, verifyFrames, songs;
    // An int holds every 16-bit address and -1 besides. Neither 0 nor 0xFFFF could mean "none",
    // since both are addresses that --init accepts.
    int init;  // -1: none
    const char *name, *author, *misc;
  } cases[] = {
      {{"g.z80"}, Action::kRip, "g.z80", "", "", false, false, 1500, 9000, 1, -1, "", "", ""},
      {{"-o", "out", "g.sna", "--rom", "r.rom", "--json", "--force", "--frames", "2",
        "--verify-frames", "90000", "--init", "#C000", "--songs", "32", "--author", "A B", "--misc",
        ""},
       Action::kRip,
       "g.sna",
       "out",
       "r.rom",
       true,
       true,
       2,
       90000,
       32,
       0xC000,
       "",
       "A B",
       ""},
      {{"--init", "$ffff", "--name", "Tune", "g"},
       Action::kRip,
       "g",
       "",
       "",
       false,
       false,
       1500,
       9000,
       1,
       0xFFFF,
       "Tune",
       "",
       ""},
      {{"--init", "0x10", "--songs", "2", "g"},
       Action::kRip,
       "g",
       "",
       "",
       false,
       false,
       1500,
       9000,
       2,
       16,
       "",
       "",
       ""},
      {{"--init", "0X0", "--init", "49152", "g"},
       Action::kRip,
       "g",
       "",
       "",
       false,
       false,
       1500,
       9000,
       1,
       49152,
       "",
       "",
       ""},
      // "-" is a snapshot, and so is every word after "--"; an empty word names none.
      {{"-"}, Action::kRip, "-", "", "", false, false, 1500, 9000, 1, -1, "", "", ""},
      {{"--", "-odd"}, Action::kRip, "-odd", "", "", false, false, 1500, 9000, 1, -1, "", "", ""},
      {{"", "g"}, Action::kRip, "g", "", "", false, false, 1500, 9000, 1, -1, "", "", ""},
      // A value is the next word, whatever it is.
      {{"-o", "--help", "g"},
       Action::kRip,
       "g",
       "--help",
       "",
       false,
       false,
       1500,
       9000,
       1,
       -1,
       "",
       "",
       ""},
      {{"-o", "--", "g"}, Action::kRip, "g", "--", "", false, false, 1500, 9000, 1, -1, "", "", ""},
      // --help and --version end the reading where they stand.
      {{"--help", "--bogus"},
       Action::kHelp,
       "",
       "",
       "",
       false,
       false,
       1500,
       9000,
       1,
       -1,
       "",
       "",
       ""},
      {{"g", "-h", "h"}, Action::kHelp, "g", "", "", false, false, 1500, 9000, 1, -1, "", "", ""},
      {{"--version", "--help"},
       Action::kVersion,
       "",
       "",
       "",
       false,
       false,
       1500,
       9000,
       1,
       -1,
       "",
       "",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const RipArguments parsed = ParseRipArguments(c.arguments);
    // The result is a plain structure with nothing to dereference, so EXPECT is enough and the
    // remaining fields are compared as well. That matters for the help rows: in "g -h h" the
    // snapshot stays "g", and the "h" after -h is never taken for a second one.
    EXPECT_EQ(parsed.action, c.action) << parsed.error;
    EXPECT_EQ(parsed.snapshot, c.snapshot);
    EXPECT_EQ(parsed.folder, c.folder);
    EXPECT_EQ(parsed.romPath, c.rom);
    EXPECT_EQ(parsed.json, c.json);
    EXPECT_EQ(parsed.force, c.force);
    // The two counts are easily confused: --frames fills traceFrames and --verify-frames fills
    // verifyFrames, each with its own default and lower limit.
    EXPECT_EQ(parsed.options.traceFrames, c.frames);
    EXPECT_EQ(parsed.options.verifyFrames, c.verifyFrames);
    EXPECT_EQ(parsed.options.songs, c.songs);
    // Turns an absent address into the -1 of the table. The braces refuse a narrowing conversion,
    // so this stops compiling if the address type comes to hold values an int cannot.
    EXPECT_EQ(parsed.options.songInit ? int{*parsed.options.songInit} : -1, c.init);
    EXPECT_EQ(parsed.options.name, c.name);
    EXPECT_EQ(parsed.options.author, c.author);
    EXPECT_EQ(parsed.options.misc, c.misc);
  }
}

// The refusals of wrong command lines, word for word.
TEST(RipOptionsTest, Refusals) {
  // Unlike the messages for an unknown option, those for a bad value give the allowed range or
  // form without quoting the value. The --init rows fail in different ways: "#" has no digits,
  // 65536 is one above the highest 16-bit address, and "#1G" goes on after its last hex digit.
  // --songs 2 is within its range, so it is refused only for the --init it lacks; with --init
  // there, --name is refused instead, as it can name just one song.
  const struct {
    std::vector<std::string> arguments;
    const char* error;
  } cases[] = {
      {{}, "no snapshot named"},
      {{""}, "no snapshot named"},
      {{"--json"}, "no snapshot named"},
      {{"--"}, "no snapshot named"},
      {{"a", "b"}, "one snapshot at a time"},
      {{"a", "--", "b"}, "one snapshot at a time"},
      {{"g", "--bogus", "x"}, "unknown option --bogus"},
      {{"g", "--bogus", "--"}, "unknown option --bogus"},
      {{"g", "-oout", "x"}, "unknown option -oout"},
      // An unknown option as the last word is taken for one that lacks its value.
      {{"g", "--bogus"}, "--bogus needs a value"},
      {{"g", "-x"}, "-x needs a value"},
      {{"g", "-o"}, "-o needs a value"},
      {{"g", "--rom"}, "--rom needs a value"},
      {{"g", "--name"}, "--name needs a value"},
      {{"g", "--frames", "1"}, "--frames takes a number of frames from 2 to 90000"},
      {{"g", "--frames", "90001"}, "--frames takes a number of frames from 2 to 90000"},
      {{"g", "--frames", "+5"}, "--frames takes a number of frames from 2 to 90000"},
      {{"g", "--verify-frames", "0"}, "--verify-frames takes a number of frames from 1 to 90000"},
      {{"g", "--init", "#"}, "--init takes an address: #C000, $C000, 0xC000 or 49152"},
      {{"g", "--init", "65536"}, "--init takes an address: #C000, $C000, 0xC000 or 49152"},
      {{"g", "--init", "#1G"}, "--init takes an address: #C000, $C000, 0xC000 or 49152"},
      {{"g", "--init", ""}, "--init takes an address: #C000, $C000, 0xC000 or 49152"},
      {{"g", "--songs", "0"}, "--songs takes a number of songs from 1 to 32"},
      {{"g", "--songs", "33"}, "--songs takes a number of songs from 1 to 32"},
      {{"g", "--name", " x"},
       "--name takes a text without control characters or blanks at its ends"},
      {{"g", "--author", "x "},
       "--author takes a text without control characters or blanks at its ends"},
      {{"g", "--misc", "a\tb"},
       "--misc takes a text without control characters or blanks at its ends"},
      {{"g", "--songs", "2"}, "--songs needs --init, the routine that starts each song"},
      {{"g", "--init", "1", "--songs", "2", "--name", "n"},
       "--name names the song of a one-song rip; the songs of --songs keep none"},
      // The first wrong word is the one refused.
      {{"--frames", "0", "--bogus", "x"}, "--frames takes a number of frames from 2 to 90000"},
      {{"a", "b", "--bogus"}, "one snapshot at a time"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const RipArguments parsed = ParseRipArguments(c.arguments);
    // A refusal shows in the action, not in a missing result, so a caller has to look at the
    // action before it uses the other fields.
    EXPECT_EQ(parsed.action, Action::kUsageError);
    EXPECT_EQ(parsed.error, c.error);
  }
}

}  // namespace
}  // namespace kestrune::rip
