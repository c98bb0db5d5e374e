// The real kestrune-check run as a user runs it, in a fresh folder: what it prints, in which
// order, and its exit status. Without play checks (--no-play), so that the cases hold with or
// without libgme; tests/interop runs the play checks.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "check/check_files.h"
#include "check/inspect/check_input.h"
#include "support/file_bytes.h"
#include "support/json_value.h"
#include "support/run_program.h"
#include "support/script_text.h"

namespace kestrune::check {
namespace {

using testing::AyCraft;
using testing::PatchedSound;
namespace sound = testing::sound;
namespace fs = std::filesystem;

class CheckCli : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = testing::MakeTemporaryFolder("kestrune-check-cli-"); }
  void TearDown() override {
    std::error_code error;
    fs::remove_all(folder_, error);
  }

  testing::ProgramRun Check(const std::vector<std::string>& arguments,
                            const testing::RunOptions& options = {}) {
    return testing::RunProgram(KESTRUNE_CHECK_BINARY, arguments, folder_, options);
  }
  void Write(const std::string& name, const std::string& bytes) {
    fs::create_directories((folder_ / name).parent_path());
    testing::WriteFile(folder_ / name, bytes);
  }

  // The names of the files whose blocks `output` holds: the start of each block's first line,
  // up to its colon. The summary line, last and no block's, is not one of them.
  static std::vector<std::string> FileLines(const std::string& output) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < output.size();) {
      const std::size_t end = output.find('\n', at);
      lines.push_back(output.substr(at, end - at));
      at = end == std::string::npos ? output.size() : end + 1;
    }
    std::vector<std::string> names;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
      if ((i == 0 || lines[i - 1].empty()) && !lines[i].empty()) {
        names.push_back(lines[i].substr(0, lines[i].find(": ")));
      }
    }
    return names;
  }

  static std::string LastLine(const std::string& output) {
    const std::size_t end = output.size() - (output.empty() || output.back() != '\n' ? 0 : 1);
    const std::size_t start = output.rfind('\n', end == 0 ? 0 : end - 1);
    return output.substr(start == std::string::npos ? 0 : start + 1, end - start - 1);
  }

  fs::path folder_;
};

const std::string& Clean() {
  static const std::string bytes = testing::SoundTwoSongs();
  return bytes;
}
const std::string& WithNote() {  // song 1's init 0
  static const std::string bytes =
      PatchedSound([](AyCraft& c) { c.PutWord(sound::kPoints1 + 2, 0); });
  return bytes;
}
const std::string& WithWarning() {  // song 1 of length 0
  static const std::string bytes =
      PatchedSound([](AyCraft& c) { c.PutWord(sound::kData1 + 4, 0); });
  return bytes;
}
const std::string& WithError() {  // song 1's block before the start of the file
  static const std::string bytes =
      PatchedSound([](AyCraft& c) { c.Point(sound::kList1 + 4, -200); });
  return bytes;
}

TEST_F(CheckCli, UsageErrors) {
  Write("a.ay", Clean());
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--bogus", "a.ay"},
      {"--seconds", "0", "a.ay"},
      {"--seconds", "3601", "a.ay"},
      {"--seconds"},
      {"-j", "0", "a.ay"},
      {"-jx", "a.ay"},
      {"--track", "2", "a.ay"},
      {"--wav", "out.wav", "--track", "256", "a.ay"},
      {"--wav", "out.wav", "--track", "-1", "a.ay"},
      {"--wav", "out.wav"},
      {"--wav", "out.wav", "a.ay", "a.ay"},
      {"--wav", "out.wav", "--json", "a.ay"},
      {"--list-findings", "a.ay"},
      {"--list-findings", "-q"},
      {"--list-findings", "--no-play"},
      {"--list-findings", "--wav", "out.wav"},
  };
  for (const std::vector<std::string>& arguments : cases) {
    SCOPED_TRACE(::testing::PrintToString(arguments));
    const testing::ProgramRun run = Check(arguments);
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_EQ(run.output, "");  // the complaint goes to standard error
  }
}

TEST_F(CheckCli, HelpAndVersion) {
  const testing::ProgramRun help = Check({"--help"});
  EXPECT_EQ(help.exit_status, 0);
  EXPECT_EQ(help.output.rfind("Usage: kestrune-check [OPTIONS] FILE.ay|SCRIPT.ini|FOLDER...\n", 0),
            0u);
  const testing::ProgramRun version = Check({"--version"});
  EXPECT_EQ(version.exit_status, 0);
  const std::string play = KESTRUNE_CHECK_HAS_PLAY ? "libgme 0.6" : "no";
  EXPECT_EQ(
      version.output.rfind(
          std::string("kestrune-check ") + KESTRUNE_VERSION + " (inspection; play: " + play, 0),
      0u)
      << version.output;
  const std::string length = KESTRUNE_CHECK_HAS_LENGTH ? "; length: libz80ex " : "; length: no)";
  EXPECT_NE(LastLine(version.output).find(length), std::string::npos) << version.output;
}

// One code of the findings table: the severities and players of its rows, gathered.
struct CodeRows {
  std::string code;
  std::set<std::string> severities;
  std::set<std::string> players;
  bool operator==(const CodeRows&) const = default;
};

void PrintTo(const CodeRows& rows, std::ostream* out) {
  *out << rows.code << " (" << ::testing::PrintToString(rows.severities) << "; "
       << ::testing::PrintToString(rows.players) << ")";
}

std::vector<std::string> Split(std::string_view text, std::string_view separator) {
  std::vector<std::string> parts;
  for (std::size_t at = 0;;) {
    const std::size_t end = text.find(separator, at);
    parts.emplace_back(text.substr(at, end - at));
    if (end == std::string_view::npos) return parts;
    at = end + separator.size();
  }
}

// The manual's FINDINGS section: each entry's line `.BR CODE " (SEVERITIES; PLAYERS)"`, in which
// a part that begins with a severity is one ("error for a record, ..."), and the players, when
// the entry names any, are the part that does not, separated by commas.
std::vector<CodeRows> ManualFindings(const std::string& manual) {
  std::vector<CodeRows> codes;
  const std::size_t start = manual.find("\n.SH FINDINGS\n");
  EXPECT_NE(start, std::string::npos);
  if (start == std::string::npos) return codes;
  std::istringstream lines(manual.substr(start, manual.find("\n.SH ", start + 1) - start));
  bool entry = false;
  for (std::string line; std::getline(lines, line);) {
    const bool head = entry;
    entry = line == ".TP";
    if (!head) continue;
    const std::size_t open = line.find(" \" (");
    EXPECT_TRUE(line.rfind(".BR ", 0) == 0 && open != std::string::npos && line.ends_with(")\""))
        << line;
    if (open == std::string::npos || !line.ends_with(")\"")) continue;
    CodeRows rows;
    rows.code = line.substr(4, open - 4);
    const std::string inside = line.substr(open + 4, line.size() - open - 6);
    for (const std::string& part : Split(inside, "; ")) {
      const std::string first = part.substr(0, part.find(' '));
      if (first == "error" || first == "warning" || first == "note") {
        rows.severities.insert(first);
      } else {
        for (const std::string& player : Split(part, ", ")) rows.players.insert(player);
      }
    }
    codes.push_back(std::move(rows));
  }
  return codes;
}

// --list-findings prints the table, one row a line, as text and as JSON; the manual's FINDINGS
// section lists the same codes in the same order, each with the severities and players of its
// rows, so that the two cannot drift apart.
TEST_F(CheckCli, ListFindingsIsTheManualsTable) {
  const testing::ProgramRun json = Check({"--list-findings", "--json"});
  EXPECT_EQ(json.exit_status, 0);
  const testing::ProgramRun text = Check({"--list-findings"});
  EXPECT_EQ(text.exit_status, 0);
  const std::vector<std::string> json_lines = Split(json.output, "\n");
  const std::vector<std::string> text_lines = Split(text.output, "\n");
  ASSERT_EQ(json_lines.size(), text_lines.size());
  ASSERT_GT(json_lines.size(), 1u);
  EXPECT_EQ(json_lines.back(), "");  // every line ended
  std::vector<CodeRows> table;
  for (std::size_t i = 0; i + 1 < json_lines.size(); ++i) {
    SCOPED_TRACE(json_lines[i]);
    const std::optional<testing::JsonValue> row = testing::ParseJson(json_lines[i]);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->Names(), (std::vector<std::string>{"code", "severity", "players", "meaning"}));
    const std::string code = row->Find("code")->Bytes().value_or("?");
    const std::string severity = row->Find("severity")->Bytes().value_or("?");
    const std::string meaning = row->Find("meaning")->Bytes().value_or("?");
    std::vector<std::string> players;
    for (const testing::JsonValue& player : row->Find("players")->array) {
      players.push_back(player.Bytes().value_or("?"));
    }
    // The text row says the same: severity and code in their columns, the meaning, the players.
    std::string bracket;
    for (const std::string& player : players) bracket += (bracket.empty() ? " [" : ", ") + player;
    if (!bracket.empty()) bracket += ']';
    const std::string padded_code = code + std::string(25 - code.size(), ' ');
    const std::string padded_severity = severity + std::string(9 - severity.size(), ' ');
    EXPECT_EQ(text_lines[i], padded_severity + padded_code + meaning + bracket);
    if (table.empty() || table.back().code != code) {
      for (const CodeRows& earlier : table) EXPECT_NE(earlier.code, code) << "rows apart";
      table.push_back({code, {}, {}});
    }
    table.back().severities.insert(severity);
    table.back().players.insert(players.begin(), players.end());
  }
  const std::vector<CodeRows> manual = ManualFindings(testing::ReadFile(KESTRUNE_CHECK_MANUAL));
  const auto codes = [](const std::vector<CodeRows>& rows) {
    std::vector<std::string> names;
    for (const CodeRows& row : rows) names.push_back(row.code);
    return names;
  };
  EXPECT_EQ(codes(manual), codes(table));
  for (std::size_t i = 0; i < std::min(manual.size(), table.size()); ++i) {
    EXPECT_EQ(manual[i], table[i]);
  }
}

// A folder stands for its .ay files in byte order of their names, its subfolders' files where
// their names stand; links back up and loops are walked once.
TEST_F(CheckCli, FoldersInNameOrder) {
  Write("dir/b.ay", Clean());
  Write("dir/a.ay", Clean());
  Write("dir/B.AY", Clean());
  Write("dir/sub/c.ay", Clean());
  Write("dir/sub/notes.txt", "not an .ay file");
  Write("dir/tune.ini", "newsong\r\n");  // a script in a folder is not inspected
  Write("dir/zz.ay", WithWarning());
  fs::create_directory_symlink(".", folder_ / "dir/self");
  fs::create_directory_symlink("..", folder_ / "dir/sub/up");
  const testing::ProgramRun run = Check({"--no-play", "dir"});
  EXPECT_EQ(run.exit_status, 0) << run.output;
  EXPECT_EQ(FileLines(run.output), (std::vector<std::string>{"dir/B.AY", "dir/a.ay", "dir/b.ay",
                                                             "dir/sub/c.ay", "dir/zz.ay"}));
  EXPECT_EQ(
      LastLine(run.output),
      "5 files, 10 songs: 4 without findings, 0 with notes only, 1 with warnings, 0 with errors");
}

TEST_F(CheckCli, AnUnreadableFileAndTheSweepGoesOn) {
  Write("a.ay", Clean());
  const testing::ProgramRun run = Check({"--no-play", "missing.ay", "a.ay", "/dev/null"});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(FileLines(run.output), (std::vector<std::string>{"missing.ay", "a.ay", "/dev/null"}));
  EXPECT_EQ(
      LastLine(run.output),
      "3 files, 2 songs: 1 without findings, 0 with notes only, 0 with warnings, 2 with errors");
  EXPECT_NE(run.output.find("missing.ay: not read\n"
                            "  findings\n"
                            "    error    unreadable-file          -          the file cannot be "
                            "read: No such file or directory\n"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("/dev/null: not read\n  findings\n    error    unreadable-file"),
            std::string::npos);
}

// A file name reaches the terminal as it is while it is plain text; one with a control byte (a
// terminal's escape, a line end) is quoted with every such byte escaped, wherever a name stands.
TEST_F(CheckCli, FileNamesThatAreNoPlainText) {
  const std::string hostile = "dir/a\x1B[31m\nb.ay";
  const std::string utf8 = "dir/\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE.ay";
  Write(hostile, Clean());
  Write(utf8, Clean());
  const struct {
    std::vector<std::string> arguments;
    std::string start;  // how the output begins
  } cases[] = {
    {{"--no-play", hostile}, "\"dir/a\\x1B[31m\\x0Ab.ay\": 2 songs, 159 bytes\n"},
    {{"--no-play", utf8}, utf8 + ": 2 songs, 159 bytes\n"},
    {{"--no-play", "dir"}, "\"dir/a\\x1B[31m\\x0Ab.ay\": 2 songs, 159 bytes\n"},
    {{"--no-play", "gone\x1B]0;title\x07.ini"},
     "\"gone\\x1B]0;title\\x07.ini\": script not built\n"},
    {{"--no-play", "-q", "\x1B[2J/tune.ay"}, "\"\\x1B[2J/tune.ay\": not read\n"},
#if KESTRUNE_CHECK_HAS_PLAY
    {{"--wav", "out\x1B[1m.wav", "--seconds", "0.2", utf8},
     "\"out\\x1B[1m.wav\": track 0, 0.20 s, 44100 Hz stereo\n"},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const testing::ProgramRun run = Check(c.arguments);
    EXPECT_EQ(run.output.substr(0, c.start.size()), c.start) << run.output;
    for (const char byte : run.output) {
      const auto code = static_cast<unsigned char>(byte);
      EXPECT_TRUE(code >= 0x20 || byte == '\n' || byte == '\r') << "a control byte " << int{code};
    }
  }
  // The hints of a script that does not build name it escaped too.
  const testing::ProgramRun script = Check({"--no-play", "gone\x1B]0;title\x07.ini"});
  EXPECT_NE(script.output.find("kestrune: cannot open the script \"gone\\x1B]0;title\\x07.ini\": "),
            std::string::npos)
      << script.output;
}

#ifndef _WIN32
// A file that cannot be read, and a folder that cannot be walked, are reported with the system's
// own words for why; the permissions hold for the program run as nobody when the tests run as
// root, who passes them all.
TEST_F(CheckCli, UnreadableInputsGiveTheSystemsReason) {
  Write("a.ay", Clean());
  Write("secret.ay", Clean());
  Write("dir/closed/b.ay", Clean());
  fs::create_symlink("loop.ay", folder_ / "loop.ay");
  ASSERT_EQ(::mkfifo((folder_ / "fifo.ay").c_str(), 0644), 0);
  // A script is not read either when it is no regular file; before, the builder waited on the
  // FIFO for a writer, for ever.
  ASSERT_EQ(::mkfifo((folder_ / "fifo.ini").c_str(), 0644), 0);
  fs::permissions(folder_ / "secret.ay", fs::perms::none);
  fs::permissions(folder_ / "dir/closed", fs::perms::none);
  fs::permissions(folder_, fs::perms::all);
  const struct {
    std::string path;
    std::string reason;
  } cases[] = {
      {"missing.ay", std::strerror(ENOENT)},
      {"a.ay/x.ay", std::strerror(ENOTDIR)},  // a regular file on the way
      {"loop.ay", std::strerror(ELOOP)},
      {"secret.ay", std::strerror(EACCES)},
      {"dir/closed", std::strerror(EACCES)},  // a folder that cannot be listed
      {"fifo.ay", "Not a regular file"},
      {"fifo.ini", "Not a regular file"},
      {"/dev/null", "Not a regular file"},
  };
  testing::RunOptions options;
  if (::geteuid() == 0) options.user = 65534;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const testing::ProgramRun run = Check({"--no-play", c.path}, options);
    EXPECT_EQ(run.exit_status, 1);
    // A folder's block is followed by the summary line.
    const bool folder = c.path == "dir/closed";
    const std::string block =
        c.path + ": not read\n  findings\n    error    " +
        (folder ? "unreadable-folder        -          the folder cannot be read: "
                : "unreadable-file          -          the file cannot be read: ") +
        c.reason + "\n\n";
    EXPECT_EQ(run.output.substr(0, block.size()), block);
  }
  fs::permissions(folder_ / "secret.ay", fs::perms::owner_all);
  fs::permissions(folder_ / "dir/closed", fs::perms::owner_all);
}
#endif

// -q prints every file that has a finding, a note only included, in text and in JSON; the
// summary line counts every file by its worst finding.
TEST_F(CheckCli, ExitStatusAndQuiet) {
  Write("clean.ay", Clean());
  Write("note.ay", WithNote());
  Write("warning.ay", WithWarning());
  Write("error.ay", WithError());
  EXPECT_EQ(Check({"--no-play", "clean.ay"}).exit_status, 0);
  EXPECT_EQ(Check({"--no-play", "warning.ay"}).exit_status, 0);
  EXPECT_EQ(Check({"--no-play", "error.ay"}).exit_status, 1);
  const testing::ProgramRun one = Check({"--no-play", "clean.ay"});
  EXPECT_EQ(FileLines(one.output), std::vector<std::string>{"clean.ay"});
  ASSERT_GE(one.output.size(), 2u);
  EXPECT_EQ(one.output.substr(one.output.size() - 2), "\n\n") << "no summary line";

  EXPECT_EQ(Check({"--no-play", "note.ay"}).exit_status, 0);
  const std::vector<std::string> files = {"clean.ay", "note.ay", "warning.ay", "error.ay"};
  std::vector<std::string> arguments = {"--no-play", "-q"};
  arguments.insert(arguments.end(), files.begin(), files.end());
  const testing::ProgramRun quiet = Check(arguments);
  EXPECT_EQ(quiet.exit_status, 1);
  EXPECT_EQ(FileLines(quiet.output),
            (std::vector<std::string>{"note.ay", "warning.ay", "error.ay"}));
  EXPECT_EQ(LastLine(quiet.output),
            "4 files, 8 songs: 1 without findings, 1 with notes only, 1 with warnings, 1 with "
            "errors");
  const testing::ProgramRun full = Check({"--no-play", "clean.ay", "note.ay"});
  EXPECT_EQ(FileLines(full.output), (std::vector<std::string>{"clean.ay", "note.ay"}));
  EXPECT_EQ(LastLine(full.output),
            "2 files, 4 songs: 1 without findings, 1 with notes only, 0 with warnings, 0 with "
            "errors");
  EXPECT_EQ(Check({"--no-play", "-q", "clean.ay"}).output, "");

  arguments.insert(arguments.begin(), "--json");
  const testing::ProgramRun json = Check(arguments);
  EXPECT_EQ(json.exit_status, 1);
  std::vector<std::string> named;
  for (std::size_t at = 0; at < json.output.size();) {
    const std::size_t end = json.output.find('\n', at);
    ASSERT_NE(end, std::string::npos);
    const std::optional<testing::JsonValue> line =
        testing::ParseJson(json.output.substr(at, end - at));
    ASSERT_TRUE(line) << json.output.substr(at, end - at);
    named.push_back(line->Find("file")->Bytes().value_or("?"));
    EXPECT_FALSE(line->Find("findings")->array.empty()) << named.back();
    at = end + 1;
  }
  EXPECT_EQ(named, (std::vector<std::string>{"note.ay", "warning.ay", "error.ay"}));
}

// The reports are the run's result, as the text of --help is: when standard output cannot take
// them, the run fails with status 1, never by SIGPIPE, whatever the findings were. A run that
// has nothing to print, and a usage error, which goes to standard error, keep their status.
TEST_F(CheckCli, OutputThatCannotBeWrittenFailsTheRun) {
  Write("dir/clean.ay", Clean());
  Write("dir/warning.ay", WithWarning());
  Write("error.ay", WithError());
  const struct {
    std::vector<std::string> arguments;
    int captured_status;  // with standard output a pipe that is read
    int failed_status;    // with standard output one that cannot take the text
    bool prints;
  } cases[] = {
    {{"--help"}, 0, 1, true},
    {{"--version"}, 0, 1, true},
    {{"--no-play", "dir/clean.ay"}, 0, 1, true},
    {{"--no-play", "dir"}, 0, 1, true},
    {{"--no-play", "--json", "dir"}, 0, 1, true},
    {{"--no-play", "error.ay"}, 1, 1, true},
    {{"--no-play", "-q", "dir/clean.ay"}, 0, 0, false},
    {{"--bogus", "dir"}, 2, 2, false},
#if KESTRUNE_CHECK_HAS_PLAY
    {{"--wav", "out.wav", "--seconds", "0.2", "dir/clean.ay"}, 0, 1, true},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const testing::ProgramRun read = Check(c.arguments);
    EXPECT_EQ(read.exit_status, c.captured_status) << read.output;
    EXPECT_EQ(!read.output.empty(), c.prints);
    for (const testing::LostOutput& o : testing::kLostOutputs) {
      SCOPED_TRACE(o.name);
      const testing::ProgramRun run =
          Check(c.arguments, {.output = o.output, .errors = testing::StandardError::kCaptured});
      EXPECT_EQ(run.exit_status, c.failed_status);
    }
  }
}

TEST_F(CheckCli, JsonOneObjectPerFilePerLine) {
  Write("dir/a.ay", Clean());
  Write("dir/b.ay", WithError());
  const testing::ProgramRun run = Check({"--no-play", "--json", "dir", "missing.ay"});
  EXPECT_EQ(run.exit_status, 1);
  std::vector<std::string> files;
  std::size_t at = 0;
  while (at < run.output.size()) {
    const std::size_t end = run.output.find('\n', at);
    ASSERT_NE(end, std::string::npos);
    const std::optional<testing::JsonValue> json =
        testing::ParseJson(run.output.substr(at, end - at));
    ASSERT_TRUE(json) << run.output.substr(at, end - at);
    files.push_back(json->Find("file")->Bytes().value_or("?"));
    at = end + 1;
  }
  EXPECT_EQ(files, (std::vector<std::string>{"dir/a.ay", "dir/b.ay", "missing.ay"}));
}

// A file is read to its end, whatever size the system lists: files under /proc list 0 bytes.
TEST_F(CheckCli, FilesReadToTheirEnd) {
  const std::string path = "/proc/self/status";
  if (!fs::exists(path)) GTEST_SKIP() << "no " << path;
  const testing::ProgramRun run = Check({"--no-play", path});
  EXPECT_EQ(run.exit_status, 1);
  const std::string start = path + ": ";
  ASSERT_EQ(run.output.substr(0, start.size()), start) << run.output;
  const std::size_t bytes = std::stoul(run.output.substr(start.size()));
  EXPECT_GT(bytes, 20u) << run.output;
  EXPECT_NE(run.output.find("    error    bad-tag"), std::string::npos) << run.output;
}

TEST_F(CheckCli, FileSizeLimit) {
  Write("big.ay", std::string(kMaxFileBytes + 1, 'x'));
  Write("limit.ay", std::string(kMaxFileBytes, 'x'));
  const testing::ProgramRun big = Check({"--no-play", "big.ay"});
  EXPECT_EQ(big.exit_status, 1);
  EXPECT_NE(big.output.find("big.ay: not read\n  findings\n    error    file-too-large"),
            std::string::npos)
      << big.output;
  const testing::ProgramRun limit = Check({"--no-play", "limit.ay"});
  EXPECT_NE(limit.output.find("limit.ay: 1048576 bytes\n  findings\n    error    bad-tag"),
            std::string::npos)
      << limit.output;
}

// A script is built in memory exactly as kestrune builds it: the same file when it builds, the
// same report when it does not.
TEST_F(CheckCli, ScriptsBuiltInMemory) {
  Write("block.bin", std::string(40, '\x11'));
  const std::string script =
      testing::Script({"author = Me", "newsong", "name = Tune", "songlength = 100", "init = #8000",
                       "interrupt = #8003", "codename = block.bin", "codeaddress = #8000"});
  Write("tune.ini", script);
  const testing::ProgramRun from_script = Check({"--no-play", "tune.ini"});
  EXPECT_EQ(from_script.exit_status, 0) << from_script.output;
  EXPECT_FALSE(fs::exists(folder_ / "tune.ay")) << "nothing written";
  ASSERT_EQ(testing::RunProgram(KESTRUNE_BINARY, {"tune.ini"}, folder_).exit_status, 0);
  const testing::ProgramRun from_file = Check({"--no-play", "tune.ay"});
  const std::size_t script_body = from_script.output.find('\n');
  const std::size_t file_body = from_file.output.find('\n');
  EXPECT_EQ(from_script.output.substr(0, script_body),
            "tune.ini: script built in memory, 1 song, " +
                std::to_string(fs::file_size(folder_ / "tune.ay")) + " bytes");
  EXPECT_EQ(from_script.output.substr(script_body), from_file.output.substr(file_body));

  const std::vector<std::pair<std::string, std::string>> failing = {
      {"bad-number.ini", testing::Script({"newsong", "songlength = 1x"})},
      {"no-file.ini", testing::Script({"newsong", "songlength = 100", "codename = gone.bin",
                                       "codeaddress = #8000"})},
      {"no-length.ini", testing::Script({"newsong", "codename = block.bin", "codeaddress = 1"})},
  };
  for (const auto& [name, text] : failing) {
    Write(name, text);
  }
  for (const std::string name : {"bad-number.ini", "no-file.ini", "no-length.ini", "gone.ini"}) {
    SCOPED_TRACE(name);
    // kestrune's report and the hints it gives a person, as it gives them when asked to.
    testing::RunOptions with_hints;
    with_hints.errors = testing::StandardError::kCaptured;
    with_hints.environment = std::vector<std::string>{"KESTRUNE_HINTS=1"};
    const testing::ProgramRun built =
        testing::RunProgram(KESTRUNE_BINARY, {name}, folder_, with_hints);
    ASSERT_EQ(built.exit_status, 1);
    ASSERT_FALSE(built.errors.empty());
    const testing::ProgramRun checked = Check({"--no-play", name});
    EXPECT_EQ(checked.exit_status, 1);
    EXPECT_EQ(checked.output.rfind(name + ": script not built\n" + built.output + built.errors +
                                       "  findings\n    error    script-error",
                                   0),
              0u)
        << checked.output;
  }
}

// kestrune's hints for a script that does not build are part of the text report, on standard
// output, unless KESTRUNE_HINTS is "0"; "1" and anything else leave them in.
TEST_F(CheckCli, HintsOfAScriptFollowKestruneHints) {
  const std::string report =
      "gone.ini: script not built\n"
      "Exception EInOutError in module kestrune at 00401010.\nFile not found.\r\n";
  const std::string hint = "kestrune: cannot open the script \"gone.ini\": ";
  const struct {
    std::vector<std::string> environment;
    bool hints;
  } cases[] = {
      {{}, true},
      {{"KESTRUNE_HINTS=1"}, true},
      {{"KESTRUNE_HINTS=yes"}, true},
      {{"KESTRUNE_HINTS=0"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.environment));
    testing::RunOptions options;
    options.environment = c.environment;
    const testing::ProgramRun run = Check({"--no-play", "gone.ini"}, options);
    EXPECT_EQ(run.exit_status, 1);
    ASSERT_EQ(run.output.rfind(report, 0), 0u) << run.output;
    const std::string after = run.output.substr(report.size());
    EXPECT_EQ(after.rfind(hint, 0) == 0, c.hints) << after;
    EXPECT_NE(after.find("  findings\n    error    script-error"), std::string::npos) << after;
    EXPECT_EQ(after.find("kestrune: "), c.hints ? 0 : std::string::npos);
  }
}

}  // namespace
}  // namespace kestrune::check
