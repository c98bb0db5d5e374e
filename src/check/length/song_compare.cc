/*
 * Compares two songs named on the command line and reports the verdict as text or JSON.
 * CompareSongs parses both targets, loads an image for each, settles how many frames to compare,
 * runs both songs for that long plus the largest offset, and hands the streams to CompareHeard. A
 * target that cannot be loaded ends the run with a complaint and the usage status before any song
 * is run.
 */
#include "check/length/song_compare.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "check/inspect/check_findings.h"
#include "check/inspect/check_input.h"
#include "check/length/heard_compare.h"
#include "check/length/length_check.h"
#include "check/length/song_image.h"
#include "check/report/append_format.h"

namespace kestrune::check {
namespace {

using length::HeardComparison;

// The frames that hold all of a song's sound once: its heard intro and one heard loop, up to its
// silence or runaway, else the window.
std::uint32_t FoundFrames(const length::SongImage& image, const length::LengthOptions& options) {
  const check::SongLength found = length::FindSongLength(image, options);
  // A heard loop is looked at first, so it decides the length however the search ended.
  if (found.heardLoopFrames != 0) return found.heardIntroFrames + found.heardLoopFrames;
  if (found.end == check::SongEnd::kSilence || found.end == check::SongEnd::kRunaway) {
    // CompareHeard needs at least one frame, even where the search puts the end at frame 0.
    return std::max<std::uint32_t>(found.introFrames, 1);
  }
  return options.windowFrames;
}

std::string_view VerdictName(HeardComparison::Verdict verdict) {
  switch (verdict) {
    case HeardComparison::Verdict::kSame:
      return "same";
    case HeardComparison::Verdict::kOffset:
      return "offset";
    case HeardComparison::Verdict::kStretch:
      return "stretch";
    // Leaves the switch for the return below it, so the function returns a name on every path.
    case HeardComparison::Verdict::kDifferent:
      break;
  }
  return "different";
}

void AppendTarget(std::string& out, const CompareTarget& target) {
  AppendPrintable(out, target.path);
  out += ':';
  AppendDecimal(out, target.song);
}

std::string TextReport(const CompareTarget& a, const CompareTarget& b,
                       const HeardComparison& result) {
  std::string out;
  AppendTarget(out, a);
  out += " and ";
  AppendTarget(out, b);
  out += ": ";
  switch (result.verdict) {
    case HeardComparison::Verdict::kSame:
      out += "the same";
      break;
    case HeardComparison::Verdict::kOffset:
      out += "the same after an offset: the second plays it ";
      // The sign is put into words: -25 reads as "25 frames sooner", 25 as "25 frames later".
      AppendDecimal(out, result.offsetFrames < 0 ? -result.offsetFrames : result.offsetFrames);
      out += result.offsetFrames < 0 ? " frames sooner" : " frames later";
      break;
    case HeardComparison::Verdict::kStretch:
      out += "the same but for frame ";
      AppendDecimal(out, result.firstDifference);
      out += " to frame ";
      AppendDecimal(out, result.lastDifference);
      break;
    case HeardComparison::Verdict::kDifferent:
      out += "different from frame ";
      AppendDecimal(out, result.firstDifference);
      break;
  }
  out += " (";
  AppendDecimal(out, result.frames);
  out += " frames compared)\n";
  return out;
}

std::string JsonReport(const CompareTarget& a, const CompareTarget& b,
                       const HeardComparison& result) {
  std::string out = "{\"first\": {\"file\": ";
  AppendJsonString(out, a.path);
  out += ", \"song\": " + std::to_string(a.song) + "}, \"second\": {\"file\": ";
  AppendJsonString(out, b.path);
  out += ", \"song\": " + std::to_string(b.song) + "}, \"verdict\": \"";
  out += VerdictName(result.verdict);
  out += "\", \"frames\": " + std::to_string(result.frames) + ", \"offset_frames\": ";
  const bool offset = result.verdict == HeardComparison::Verdict::kOffset;
  out += offset ? std::to_string(result.offsetFrames) : "null";
  // The verdict decides, not the number: CompareHeard has already filled in `firstDifference` when
  // it goes on to find an offset, and there the field must be null.
  const bool differs = result.verdict == HeardComparison::Verdict::kStretch ||
                       result.verdict == HeardComparison::Verdict::kDifferent;
  out += ", \"first_difference_frame\": ";
  out += differs ? std::to_string(result.firstDifference) : "null";
  out += ", \"last_difference_frame\": ";
  out += result.verdict == HeardComparison::Verdict::kStretch
             ? std::to_string(result.lastDifference)
             : "null";
  return out + "}\n";
}

// The song's image, or a complaint.
std::optional<length::SongImage> ImageOf(const CompareTarget& target, std::string& complaint) {
  // Fails at the first of three hurdles: the file gives no inspection, the song number is past the
  // last song, or the inspection yields no image. Each leaves its reason in `complaint` and
  // returns nothing.
  const FileReport report = CheckOne(CheckInput{target.path, IsScriptName(target.path), {}});
  if (!report.inspection) {
    complaint = target.path + ": ";
    if (!report.findings.empty()) AppendFindingMessage(report.findings.front(), complaint);
    return std::nullopt;
  }
  // Songs count from 0, so a file with 3 songs takes 0 to 2.
  if (target.song >= report.SongCount()) {
    complaint = target.path + " has no song " + std::to_string(target.song) + " (it has " +
                std::to_string(report.SongCount()) + ", from 0)";
    return std::nullopt;
  }
  std::optional<length::SongImage> image = SongImageOf(*report.inspection, target.song);
  if (!image) {
    complaint = target.path + ":" + std::to_string(target.song) +
                ": libgme does not load this song, so it is not run";
  }
  return image;
}

}  // namespace

// Splits "tune.ay:12" into the path "tune.ay" and song 12. A word whose ending does not read as a
// song number is kept whole as a path, with song 0.
CompareTarget ParseCompareTarget(std::string_view word) {
  CompareTarget target{std::string(word), 0};
  // The last colon is the one that counts, so a path may hold others. The size test includes the
  // colon itself: more than 4 means more than three characters after it.
  const std::size_t colon = word.rfind(':');
  if (colon == std::string_view::npos || colon + 1 == word.size() || word.size() - colon > 4) {
    return target;
  }
  int song = 0;
  const char* end = word.data() + word.size();
  const std::from_chars_result read = std::from_chars(word.data() + colon + 1, end, song);
  // The number must reach the end of the word and not exceed 255: "tune.ay:12x" and "tune.ay:256"
  // are both taken as plain paths.
  if (read.ec != std::errc() || read.ptr != end || song > 255) return target;
  return CompareTarget{std::string(word.substr(0, colon)), song};
}

CompareRun CompareSongs(const CheckOptions& options) {
  CompareRun run;
  // Needs two paths in the options; at() throws when there are fewer.
  const CompareTarget a = ParseCompareTarget(options.paths.at(0));
  const CompareTarget b = ParseCompareTarget(options.paths.at(1));
  std::string complaint;
  const std::optional<length::SongImage> first = ImageOf(a, complaint);
  // The second song is loaded only once the first has succeeded, so `complaint` keeps the first
  // failure and the one test of `second` covers both.
  const std::optional<length::SongImage> second = first ? ImageOf(b, complaint) : std::nullopt;
  if (!second) {
    run.complaints = "kestrune-check: " + complaint + "\n";
    run.exitStatus = kExitUsage;
    return run;
  }
  const length::LengthOptions search = LengthOptionsOf(options);
  std::uint32_t frames = options.compareFrames;
  // With no length given, the longer of the two songs decides, so that neither is cut before its
  // end: 3000 and 4500 frames give 4500. The window caps the result, a length given by the user
  // included.
  if (frames == 0) frames = std::max(FoundFrames(*first, search), FoundFrames(*second, search));
  frames = std::min(frames, search.windowFrames);
  // CompareHeard reads up to kMaxCompareOffset frames past the compared ones when it shifts a
  // stream, so 4500 frames to compare means running 5000.
  const std::uint32_t run_frames = frames + length::kMaxCompareOffset;
  const HeardComparison result =
      length::CompareHeard(length::HeardStreamOf(*first, run_frames, search.frameTstates),
                           length::HeardStreamOf(*second, run_frames, search.frameTstates), frames);
  run.report = options.json ? JsonReport(a, b, result) : TextReport(a, b, result);
  // An offset still counts as the same music; a stretch that differs, however short, gives the
  // problem status.
  const bool same = result.verdict == HeardComparison::Verdict::kSame ||
                    result.verdict == HeardComparison::Verdict::kOffset;
  run.exitStatus = same ? kExitGood : kExitProblem;
  return run;
}

}  // namespace kestrune::check
