/*
 * Lays out a file's report for a person: a heading line, the output of a script build, the header
 * fields, the songs with their blocks, play result and found length, and then the findings. The
 * label helpers give the values a common starting column, and the Append functions write piece
 * after piece to the same string, so the order of the calls is the layout. Names, warnings and
 * details are escaped on the way. Apart from that, RunTotals gathers counts over many files, which
 * AppendSummary prints as one line.
 */
#include "check/report/text_report.h"

#include <algorithm>
#include <string_view>

#include "base/notation.h"
#include "base/printable.h"
#include "check/report/append_format.h"

namespace kestrune::check {
namespace {

// Labels stand in a column of this width after their indent, so that every value of a file's
// block begins in the same column.
constexpr std::size_t kFileLabel = 16;  // after two blanks
// 2 + 16 and 4 + 14 both put the value at column 18, counted from 0; a change to one width needs
// the same change to the other.
constexpr std::size_t kSongLabel = 14;  // after four blanks

void FileLabel(std::string& out, std::string_view label) {
  out += "  ";
  AppendPadded(out, label, kFileLabel);
}

void SongLabel(std::string& out, std::string_view label) {
  out += "    ";
  AppendPadded(out, label, kSongLabel);
}

// "song 7" or "block 2" as a label of the column's width, after `indent` blanks.
void NumberedLabel(std::string& out, std::size_t indent, std::string_view word, std::size_t number,
                   std::size_t width) {
  out.append(indent, ' ');
  const std::size_t start = out.size();
  out += word;
  AppendDecimal(out, static_cast<std::int64_t>(number));
  const std::size_t length = out.size() - start;
  // "song 7" has 6 characters and gets 10 blanks at width 16. A label that fills the width still
  // gets one blank before the value.
  out.append(length < width ? width - length : 1, ' ');
}

// `value` in hexadecimal after a '#', at least four digits.
void AppendAddress(std::string& out, std::int64_t value) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  char text[24];
  char* const end = text + sizeof text;
  char* at = end;
  int digits = 0;
  // Digits come out lowest first, so the buffer is filled from its end. The count adds leading
  // zeros: 0x1F gives #001F and 0 gives #0000.
  do {
    *--at = kDigits[value & 15];
    value >>= 4;
    ++digits;
  } while (value > 0 || digits < 4);
  *--at = '#';
  out.append(at, static_cast<std::size_t>(end - at));
}

void AppendRightAligned(std::string& out, std::int64_t value, std::size_t width) {
  const std::size_t start = out.size();
  AppendDecimal(out, value);
  // The width is known only after AppendDecimal has written the number, so the blanks are inserted
  // in front of it afterwards: 256 at width 5 gets two. A wider number is left whole.
  const std::size_t length = out.size() - start;
  if (length < width) out.insert(start, width - length, ' ');
}

// The word without quotes marks an absent text. An empty one shows as "", and a text that happens
// to read none keeps its quotes.
void AppendText(std::string& out, const AyText& text) {
  if (text.present) {
    AppendQuotedText(out, text.bytes);
  } else {
    out += "none";
  }
}

void AppendFramesAndCount(std::string& out, std::int64_t frames) {
  AppendFrames(out, frames);
  out += " (";
  AppendDecimal(out, frames);
  out += frames == 1 ? " frame)" : " frames)";
}

// Writes one line: the address range, the length, the position in the file, then remarks on a
// block that is cut or not wholly in the file, and last the blocks that share its data.
void AppendBlock(std::string& out, const AyBlock& block, const InspectedBlock& inspected,
                 std::int64_t file_size) {
  const std::int64_t address = block.entry.address;
  const std::int64_t length = block.entry.length;
  const std::size_t start = out.size();
  AppendAddress(out, address);
  // The range as players load it: cut at #FFFF.
  if (length > 0) {
    out += '-';
    // #C000 with length 256 gives #C000-#C0FF, and #FF00 with length 512 ends at #FFFF. An empty
    // block has no last byte, so its address stands alone.
    AppendAddress(out, std::min<std::int64_t>(address + length, kAddressSpaceSize) - 1);
  }
  // A full range has 11 characters, so 3 blanks bring the length to its column, 14 after start.
  out.append(start + 14 > out.size() ? start + 14 - out.size() : 1, ' ');
  AppendRightAligned(out, length, 5);
  // The extra blank after "byte" keeps "data at" in the same column as after "bytes".
  out += length == 1 ? " byte   data at " : " bytes  data at ";
  AppendDecimal(out, block.dataPosition);
  const auto in_file = static_cast<std::int64_t>(block.data.size());
  // The bytes that fit between the address and the end of memory: 256 for #FF00 and length 512.
  // The file has to hold just these, which is why in_file is compared with cut below and not with
  // length.
  const std::int64_t cut = std::min<std::int64_t>(length, kAddressSpaceSize - address);
  if (cut < length) out += ", cut at #FFFF";
  // A position equal to file_size does not count as outside; such a block is left to the next
  // test, on how many of its bytes the file holds.
  if (block.dataPosition < 0 || block.dataPosition > file_size) {
    out += ", outside the file";
  } else if (in_file < cut) {
    out += ", ";
    AppendDecimal(out, in_file);
    out += " in the file";
  }
  if (inspected.sharedCount > 0) {
    out += "  shared with ";
    // At most kListedShares blocks are named, as song.block, and the others become a number, as in
    // "1.0, 2.0 and 3 more".
    const int listed = std::min(inspected.sharedCount, InspectedBlock::kListedShares);
    for (int k = 0; k < listed; ++k) {
      if (k > 0) out += ", ";
      const BlockRef ref = inspected.sharedWith[static_cast<std::size_t>(k)];
      AppendDecimal(out, ref.song);
      out += '.';
      AppendDecimal(out, ref.block);
    }
    if (inspected.sharedCount > listed) {
      out += " and ";
      AppendDecimal(out, inspected.sharedCount - listed);
      out += " more";
    }
  }
  out += '\n';
}

// "pointer-outside-file at 86": the finding that keeps a song from libgme, and so from the play
// check or the length search.
void AppendReason(std::string& out, const Finding& reason) {
  out += reason.rule().code;
  if (reason.position != Finding::kNoPosition) {
    out += " at ";
    AppendDecimal(out, reason.position);
  }
}

void AppendPlay(std::string& out, const SongPlay& play, const Inspection& inspection,
                const InspectedSong& song) {
  SongLabel(out, "play");
  switch (play.outcome) {
    case SongPlay::Outcome::kNotPlayed: {
      out += "not played";
      // A blockingFinding of 0 or more is an index into the inspection's findings; a negative one
      // means that there is no reason to show.
      if (song.blockingFinding >= 0) {
        out += ": ";
        AppendReason(out, inspection.findings[static_cast<std::size_t>(song.blockingFinding)]);
      }
      break;
    }
    case SongPlay::Outcome::kStarted:
      out += "starts";
      if (!play.warning.empty()) {
        out += ", warning ";
        AppendQuotedText(out, play.warning);
      }
      if (play.sounds) {
        out += ", level ";
        AppendFixed(out, play.levelDbfs, 1);
        // The unit belongs to the level before it, so both branches begin with it: "level -12.3
        // dBFS, tone 440.0 Hz".
        if (play.toneHz > 0) {
          out += " dBFS, tone ";
          AppendFixed(out, play.toneHz, 1);
          out += " Hz";
        } else {
          out += " dBFS, no tone at the start";
        }
      } else {
        out += ", silent";
      }
      break;
    case SongPlay::Outcome::kRefused:
      out += "does not start: ";
      // For a refused song PlaySong stores the error in warning.
      AppendQuotedText(out, play.warning);
      break;
    case SongPlay::Outcome::kCrashed:
      out += "crashed libgme (player-crash)";
      break;
    case SongPlay::Outcome::kHung:
      out += "stopped at the time limit (player-hang)";
      break;
  }
  out += '\n';
}

// Continues the line AppendFoundLength began, hence the leading semicolon. When suggestionClamped
// is set, the remark stands beside the songlength it applies to.
void AppendSuggestion(std::string& out, const SongLength& length) {
  out += "; suggested songlength ";
  AppendFrames(out, length.suggestedLengthFrames);
  out += " (";
  AppendDecimal(out, length.suggestedLengthFrames);
  out += length.suggestionClamped ? ", the most the format stores), fadelength " : "), fadelength ";
  AppendFrames(out, length.suggestedFadeFrames);
  out += " (";
  AppendDecimal(out, length.suggestedFadeFrames);
  out += ')';
}

// Builds one line from the kind of end, its lengths, what is heard where that differs, and the
// suggestion. For silence and a runaway introFrames is the time until it sets in. For kNone the
// line shows the window that was searched instead.
void AppendFoundLength(std::string& out, const SongLength& length) {
  out += SongEndName(length.end);
  switch (length.end) {
    case SongEnd::kLoop:
      out += ": intro ";
      AppendFramesAndCount(out, length.introFrames);
      out += ", loop ";
      AppendFramesAndCount(out, length.loopFrames);
      // Three cases: a loop that is not exact is marked as audible only; an exact one whose
      // machine loop has another length gets that length added; an exact one where both agree
      // needs no second number.
      if (!length.exact) {
        out += ", audible only";
      } else if (length.machineLoopFrames != length.loopFrames) {
        out += ", exact, the whole machine every ";
        AppendFramesAndCount(out, length.machineLoopFrames);
      } else {
        out += ", exact";
      }
      break;
    case SongEnd::kSilence:
      out += " after ";
      AppendFramesAndCount(out, length.introFrames);
      if (length.exact) out += ", for ever";
      break;
    case SongEnd::kRunaway:
      out += " after ";
      AppendFramesAndCount(out, length.introFrames);
      out += ": interrupts off and the CPU in bytes nothing put there";
      break;
    case SongEnd::kNone:
      out += " within the window of ";
      AppendFramesAndCount(out, length.windowFrames);
      break;
  }
  if (length.HeardDiffers()) {
    // What a listener hears repeats sooner than the machine's sound: the suggestion counts it.
    out += "; heard: intro ";
    AppendFramesAndCount(out, length.heardIntroFrames);
    out += ", loop ";
    AppendFramesAndCount(out, length.heardLoopFrames);
  }
  AppendSuggestion(out, length);
}

// The length search's line for a song, and for a script the lines to put into the song.
void AppendLength(std::string& out, const FileReport& report, std::size_t index) {
  const Inspection& inspection = *report.inspection;
  const InspectedSong& song = inspection.songs[index];
  SongLabel(out, "found length");
  // The index must be below lengths.size(), which AppendSong tests before the call. An empty entry
  // means that the song was not measured, and the rest of the function looks for the reason.
  if (const std::optional<SongLength>& length = report.lengths[index]) {
    AppendFoundLength(out, *length);
    out += '\n';
    if (report.script) {
      SongLabel(out, "script lines");
      out += "songlength = ";
      out += TimeValue(length->suggestedLengthFrames);
      out += '\n';
      // Blanks in place of a label, 4 + 14 of them, so that the second script line stands right
      // under the first.
      out.append(4 + kSongLabel, ' ');
      out += "fadelength = ";
      out += TimeValue(length->suggestedFadeFrames);
      out += '\n';
    }
    return;
  }
  out += "not measured";
  // The finding that blocks the song comes first. Without one, the loop below searches the
  // report's own findings for a crash, a hang or a refusal that belongs to this song.
  const Finding* reason = song.blockingFinding >= 0
                              ? &inspection.findings[static_cast<std::size_t>(song.blockingFinding)]
                              : nullptr;
  for (const Finding& finding : report.findings) {
    // The nullptr test keeps the first match. A negative song number turns into a huge size_t and
    // so matches no index.
    if (reason == nullptr && static_cast<std::size_t>(finding.song) == index &&
        (finding.kind == FindingKind::kLengthCrash || finding.kind == FindingKind::kLengthHang ||
         finding.kind == FindingKind::kPlayerRefuses)) {
      reason = &finding;
    }
  }
  if (reason != nullptr) {
    out += ": ";
    AppendReason(out, *reason);
  }
  out += '\n';
}

void AppendSong(std::string& out, const FileReport& report, std::size_t index) {
  const Inspection& inspection = *report.inspection;
  const AySong& song = inspection.read.file->songs[index];
  const InspectedSong& inspected = inspection.songs[index];
  NumberedLabel(out, 2, "song ", index, kFileLabel);
  AppendText(out, song.name);
  out += '\n';
  // Without dataPosition both lines drop out, and the points with them. Without pointsPosition the
  // registers line ends after "lo".
  if (song.dataPosition) {
    SongLabel(out, "length");
    AppendFramesAndCount(out, song.data.songLength);
    out += "  fade ";
    AppendFramesAndCount(out, song.data.fadeLength);
    out += "\n";
    SongLabel(out, "registers");
    out += "hi ";
    AppendHexByte(out, song.data.hiReg);
    out += "  lo ";
    AppendHexByte(out, song.data.loReg);
    if (song.pointsPosition) {
      out += "  stack ";
      AppendHexWord(out, song.points.stack);
      out += "  init ";
      AppendHexWord(out, song.points.init);
      out += "  interrupt ";
      AppendHexWord(out, song.points.interrupt);
    }
    out += '\n';
  }
  const auto file_size = static_cast<std::int64_t>(inspection.bytes.size());
  // inspected.blocks must run parallel to song.blocks, since one index serves both.
  for (std::size_t j = 0; j < song.blocks.size(); ++j) {
    NumberedLabel(out, 4, "block ", j, kSongLabel);
    AppendBlock(out, song.blocks[j], inspected.blocks[j], file_size);
  }
  if (!song.blocks.empty()) {
    SongLabel(out, "memory");
    out.append(inspected.memoryMap.data(), inspected.memoryMap.size());
    out += '\n';
  }
  // The play results and the lengths can be absent, so each list is tested before it is indexed; a
  // song without an entry gets no line.
  if (index < report.play.size()) AppendPlay(out, report.play[index], inspection, inspected);
  if (index < report.lengths.size()) AppendLength(out, report, index);
}

// Writes " [a, b]" for the players whose bits are set and nothing for an empty mask. The flag also
// tells whether a bracket was opened and has to be closed.
void AppendPlayers(std::string& out, std::uint16_t players) {
  bool first = true;
  for (int bit = 0; bit < kPlayerCount; ++bit) {
    if ((players & (1u << bit)) == 0) continue;
    out += first ? " [" : ", ";
    out += PlayerName(bit);
    first = false;
  }
  if (!first) out += ']';
}

void AppendFinding(std::string& out, const Finding& finding) {
  const FindingRule& rule = finding.rule();
  out += "    ";
  // Severity, code and position take columns of 9, 25 and 11 characters, so the messages of a file
  // begin at the same place unless a position is very long.
  AppendPadded(out, SeverityName(rule.severity), 9);
  AppendPadded(out, rule.code, 25);
  const std::size_t position = out.size();
  if (finding.position != Finding::kNoPosition) {
    out += "at ";
    AppendDecimal(out, finding.position);
  } else {
    out += '-';
  }
  const std::size_t width = out.size() - position;
  // "at 86" has 5 characters and gets 6 blanks, 11 in all. From 10 characters on, a single blank
  // follows.
  out.append(width < 10 ? 11 - width : 1, ' ');
  // The detail is what libgme or kestrune said, of one line or several (a report).
  AppendFindingMessageWith(
      finding, out, [&](std::string& text) { text += rule.meaning; },
      [&](std::string& text) { AppendOneLine(text, finding.detail); });
  AppendPlayers(out, rule.players);
  out += '\n';
}

// A script's failure as kestrune prints it, byte for byte, and when `hints` the hints it gives a
// person as it writes them, "kestrune: " before each: but for a control byte (of a name, say),
// which reaches no terminal; the report keeps its line ends.
void AppendBuildReport(const FileReport& report, bool hints, std::string& out) {
  const std::string_view text = report.buildReport;
  // Each turn takes a run of text, which is escaped, and the line ends after it, which are copied
  // as they are. "ab\r\ncd" gives ab with CR LF, then cd. The two calls of min turn npos into the
  // size, so a last line without a line end also finishes the loop.
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find_first_of("\r\n", at), text.size());
    AppendWithoutControls(out, text.substr(at, end - at));
    at = std::min(text.find_first_not_of("\r\n", end), text.size());
    out.append(text.substr(end, at - end));
  }
  if (!hints) return;
  for (const std::string& hint : report.buildHints) {
    out += "kestrune: ";
    AppendWithoutControls(out, hint);
    out += '\n';
  }
}

}  // namespace

void AppendTextReport(const FileReport& report, bool hints, std::string& out,
                      const SongAppended& song_appended) {
  out += PrintableName(report.path);
  const int songs = report.SongCount();
  if (report.inspection) {
    out += report.script ? ": script built in memory, " : ": ";
    // Bytes that yielded no file still show their size, but no count of songs.
    if (report.inspection->read.file) {
      AppendDecimal(out, songs);
      out += songs == 1 ? " song, " : " songs, ";
    }
    AppendDecimal(out, static_cast<std::int64_t>(report.inspection->bytes.size()));
    out += report.inspection->bytes.size() == 1 ? " byte\n" : " bytes\n";
  } else {
    out += report.script ? ": script not built\n" : ": not read\n";
  }
  // Comes before the test for a file, so that a script that was not built still shows its output.
  AppendBuildReport(report, hints, out);
  if (report.inspection && report.inspection->read.file) {
    const Inspection& inspection = *report.inspection;
    const AyFile& file = *inspection.read.file;
    FileLabel(out, "versions");
    out += "file ";
    AppendDecimal(out, file.header.fileVersion);
    out += ", player ";
    AppendDecimal(out, file.header.playerVersion);
    out += '\n';
    FileLabel(out, "first song");
    AppendDecimal(out, file.header.firstSong);
    out += '\n';
    FileLabel(out, "author");
    AppendText(out, file.author);
    out += '\n';
    FileLabel(out, "misc");
    AppendText(out, file.misc);
    out += '\n';
    FileLabel(out, "ripper");
    if (file.ripper.empty()) {
      out += "none";
    } else {
      AppendQuotedText(out, file.ripper);
    }
    out += '\n';
    for (std::size_t i = 0; i < file.songs.size(); ++i) {
      AppendSong(out, report, i);
      // At this point out ends with a complete song, and no offset into out is kept across the
      // call.
      if (song_appended) song_appended();
    }
  }
  bool any = false;
  ForEachFinding(report, [&](const Finding& finding) {
    // The heading waits for the first finding, because ForEachFinding does not say beforehand
    // whether there is one. The same flag then selects the "none" line.
    if (!any) out += "  findings\n";
    any = true;
    AppendFinding(out, finding);
  });
  if (!any) {
    FileLabel(out, "findings");
    out += "none\n";
  }
  out += '\n';
}

// Puts the file into one group, that of its worst finding, so the four groups add up to files. A
// file with an error and two warnings counts under withErrors alone. An empty worst equals none of
// the severities and so lands in withoutFindings.
void RunTotals::Count(const FileReport& report) {
  ++files;
  songs += static_cast<std::uint64_t>(report.SongCount());
  const std::optional<Severity> worst = WorstSeverity(report);
  if (worst == Severity::kError) {
    ++withErrors;
  } else if (worst == Severity::kWarning) {
    ++withWarnings;
  } else if (worst == Severity::kNote) {
    ++withNotes;
  } else {
    ++withoutFindings;
  }
}

// Since a file stands in one group, "with warnings" leaves out the files that also have errors.
void AppendSummary(const RunTotals& totals, std::string& out) {
  AppendGrouped(out, totals.files);
  out += totals.files == 1 ? " file, " : " files, ";
  AppendGrouped(out, totals.songs);
  out += totals.songs == 1 ? " song: " : " songs: ";
  AppendGrouped(out, totals.withoutFindings);
  out += " without findings, ";
  AppendGrouped(out, totals.withNotes);
  out += " with notes only, ";
  AppendGrouped(out, totals.withWarnings);
  out += " with warnings, ";
  AppendGrouped(out, totals.withErrors);
  out += " with errors\n";
}

std::string TextFindingsTable() {
  std::string out;
  for (const FindingRule& rule : AllRules()) {
    // The same widths as in AppendFinding, without its indent and its position column.
    AppendPadded(out, SeverityName(rule.severity), 9);
    AppendPadded(out, rule.code, 25);
    out += rule.meaning;
    AppendPlayers(out, rule.players);
    out += '\n';
  }
  return out;
}

}  // namespace kestrune::check
