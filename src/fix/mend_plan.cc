/*
 * Turns the findings of an inspection and the command line's choices into a plan: what blocks the
 * file, what is left or kept, which songs are to be timed and whether the layout changes. PlanMend
 * makes a one-use Planner, whose Run goes through the findings, then the texts, then the songs,
 * while small helpers gather the notes in the one plan it returns. EndText and NeedsMend belong to
 * the time after the emulation: the first words a found length for the report, the second tells
 * whether plan and lengths together change anything.
 */
#include "fix/mend_plan.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "base/printable.h"
#include "unpack/script_values.h"

namespace kestrune::fix {
namespace {

using check::Finding;
using check::FindingKind;

// Whether the text's bytes are the ones its mended form holds as they are.
bool TextKeptAsIs(const AyText& text) { return !text.present || !FindTextFaults(text.bytes).any(); }

// Builds one plan and gives it away: Run moves plan_ out, so a second Run on the same object would
// start from a moved-from plan. The input and the options are held by reference and must outlive
// the object, which holds in PlanMend, where it lives for a single expression.
class Planner {
 public:
  Planner(const check::Inspection& input, const MendOptions& options)
      : in_(input), options_(options) {}

  MendPlan Run() {
    // Everything below, JudgeTexts included, dereferences the file, so the plan has to end here
    // when none was read.
    if (!in_.read.file) {
      Block("file", "not a ZXAYEMUL file: nothing to mend");
      return std::move(plan_);
    }
    const AyFile& file = *in_.read.file;
    // A blocking reason does not end the run: the later checks still add their notes, so one
    // report can name several reasons at once.
    if (file.header.specialPlayerPtr != 0) {
      Block("file", "a special player, which Kestrune's layout cannot carry");
    }
    for (const Finding& finding : in_.findings) Judge(finding);
    JudgeTexts();
    for (std::size_t i = 0; i < file.songs.size(); ++i) {
      const SongData& data = file.songs[i].data;
      if (data.channelA != 0 || data.channelB != 1 || data.channelC != 2 ||
          data.channelNoise != 3) {
        Block(PlaceName(static_cast<int>(i), -1),
              "channel bytes other than 0 1 2 3, which Kestrune's layout cannot carry");
      }
      // A length of 0 counts only for a song that has a data position. With kAll that test plays
      // no part: every song in the list is timed. The loop runs upwards, which keeps timed in song
      // order.
      const bool zero = file.songs[i].dataPosition && data.songLength == 0;
      if (options_.lengths == LengthChoice::kAll ||
          (options_.lengths == LengthChoice::kZero && zero)) {
        plan_.timed.push_back(static_cast<int>(i));
      }
    }
    return std::move(plan_);
  }

 private:
  // Writes to the same list as Leave but also sets blocked, which nothing in the planner clears
  // again, so a single call decides for the whole file. Leave is for trouble in one place that
  // does not hinder mending the rest.
  void Block(std::string where, std::string why) {
    plan_.left.push_back({std::move(where), std::move(why)});
    plan_.blocked = true;
  }
  void Leave(std::string where, std::string why) {
    plan_.left.push_back({std::move(where), std::move(why)});
  }
  void Keep(std::string where, std::string why) {
    plan_.kept.push_back({std::move(where), std::move(why)});
  }

  // What the players the finding names made of the input, and what they now get: "[libgme,
  // other players] block past the end ...".
  void Player(const Finding& finding, std::string_view text) {
    std::string line = "[";
    const std::uint16_t players = finding.rule().players;
    for (int bit = 0; bit < check::kPlayerCount; ++bit) {
      if ((players & (1u << bit)) == 0) continue;
      // The opening bracket is all the line holds before the first name, so a size above 1 means
      // that a comma is due. With bits 0 and 2 set the result is "[", the name of bit 0, ", ", the
      // name of bit 2 and "] ".
      if (line.size() > 1) line += ", ";
      line += check::PlayerName(bit);
    }
    line += "] ";
    line += text;
    plan_.players.push_back({PlaceName(finding.song, finding.block), std::move(line)});
  }

  // Sorts one finding into the plan. A repair made by rebuilding sets layoutMends, with a Player
  // note where players made different things of the input; trouble that a rebuild cannot settle
  // goes to Block or Leave. A kind without a case of its own reaches the default and leaves no
  // trace in the plan, so a new kind that matters needs a case here.
  void Judge(const Finding& finding) {
    const std::string where = PlaceName(finding.song, finding.block);
    const std::string code(finding.rule().code);
    switch (finding.kind) {
      case FindingKind::kBadTag:
      case FindingKind::kTruncatedHeader:
        break;  // no file: said once by Run
      case FindingKind::kSongCountOutOfRange:
        Block(where, code +
                         ": the song table is cut by the end of the file, and players differ "
                         "on the songs it holds");
        break;
      case FindingKind::kRecordPointerOutsideFile:
      case FindingKind::kNullRecordPointer:
      case FindingKind::kRecordPastEnd:
      case FindingKind::kNoBlocks:
        Block(where, code + ": a song no player can start, which a mend would leave out");
        break;
      case FindingKind::kBlockPointerOutsideFile:
      case FindingKind::kNullBlockPointer:
        Block(where, code + ": libgme crashes on the block, other players load other bytes");
        break;
      case FindingKind::kUnterminatedBlockList:
        Block(where, code + ": libgme leaves out the last block, other players read past the end");
        break;
      case FindingKind::kTooManyBlocks:
        Block(where, code + ": the block list is not read to its end");
        break;
      case FindingKind::kMissingFileData:
        Block(where, code + ": libgme loads no block after this one, other players load them all");
        break;
      case FindingKind::kBlockUnderPlayerStub:
        Leave(where, code +
                         ": libgme writes its start-up code over the block, other players "
                         "load the block last; either mend changes what one of them plays");
        break;
      case FindingKind::kTooLargeForZxTune:
        Leave(where, code + ": the music's data reach past what ZXTune reads, in any layout");
        break;
      case FindingKind::kTooSmall:
        Leave(where, code + ": ZXTune ignores a file this small");
        break;
      case FindingKind::kUnknownFileVersion:
      case FindingKind::kUnknownPlayerVersion:
        Keep(where, code + ": the header's version is kept as it is");
        break;
      case FindingKind::kNonAsciiText:
        if (options_.texts == TextChoice::kAscii) {
          // Taking the plain form is itself a change, so this finding alone is enough for
          // NeedsMend to say yes.
          plan_.layoutMends = true;
        } else {
          Keep(where, code + ": the text is kept as it is (--texts ascii gives its plain form)");
        }
        break;
      case FindingKind::kZeroLength:
        // The other choices need no step here: Run picks the songs to time from their length
        // fields, not from this finding.
        if (options_.lengths == LengthChoice::kNone) {
          Keep(where, code + ": the song length 0 is kept (--lengths none)");
        }
        break;
      case FindingKind::kBlockPastEnd:
        plan_.layoutMends = true;
        Player(finding,
               "block past the end of the file: libgme warned \"Missing file data\"; every "
               "player now loads the bytes that were there, as a block of that length");
        break;
      case FindingKind::kOverlappingBlocks:
        plan_.layoutMends = true;
        Player(finding,
               "overlapping blocks: players that load blocks in another order than the "
               "list's got other bytes; every player now gets one memory image, libgme's");
        break;
      case FindingKind::kBlockPastAddressSpace:
        plan_.layoutMends = true;
        Player(finding,
               "block past #FFFF: libgme warned \"Bad data block size\" and cut it; every "
               "player now gets it cut at #FFFF");
        break;
      case FindingKind::kFirstSongOutOfRange:
        Player(finding,
               "first song out of range: ZXTune and ym2149-rs rejected the file; they now "
               "start song 0, as libgme did");
        plan_.layoutMends = true;
        break;
      case FindingKind::kEmptyBlockAtEnd:
        Player(finding,
               "empty block at the end: ym2149-rs rejected the file; the block, which "
               "loads nothing, is left out");
        plan_.layoutMends = true;
        break;
      case FindingKind::kNullTextPointer:
        break;  // a zero pointer reaches its own two zero bytes: the empty text for every reader
      case FindingKind::kNegativePointer:
        plan_.layoutMends = true;
        Player(finding,
               "negative pointer: OpenCP's info reader and dumper read it unsigned, forwards; "
               "every reader now finds what libgme found, through a pointer forward");
        break;
      case FindingKind::kTextPointerOutsideFile:
      case FindingKind::kOddPosition:
      case FindingKind::kUnterminatedText:
        // These set the flag without a Player note, so the plan does not say which finding asked
        // for the rebuild.
        plan_.layoutMends = true;
        break;
      default:
        break;  // notes that harm no player, and findings of other runs
    }
  }

  // A text that a script cannot hold as it is (a CR, a byte 26, blanks at its ends) keeps the
  // file from a mend unless it may take its plain form.
  void JudgeTexts() {
    const AyFile& file = *in_.read.file;
    const auto judge = [&](const AyText& text, const std::string& where) {
      if (TextKeptAsIs(text)) return;
      if (options_.texts == TextChoice::kAscii) {
        plan_.layoutMends = true;
        return;
      }
      // Each faulty text adds its own blocking note, with its bytes quoted, so that the user sees
      // every text that --texts ascii would change for this reason.
      Block(where,
            QuoteBytes(text.bytes) + " has " + DescribeTextFaults(FindTextFaults(text.bytes)) +
                ", which Kestrune's layout cannot keep (--texts ascii gives its plain form)");
    };
    judge(file.author, "file author");
    judge(file.misc, "file misc");
    for (std::size_t i = 0; i < file.songs.size(); ++i) {
      judge(file.songs[i].name, PlaceName(static_cast<int>(i), -1) + " name");
    }
  }

  const check::Inspection& in_;
  const MendOptions& options_;
  MendPlan plan_;
};

}  // namespace

std::string PlaceName(int song, int block) {
  // A negative song wins over any block number: (-1, 4) gives "file". Songs and blocks are printed
  // as the indexes they are, so the first song is "song 0".
  if (song < 0) return "file";
  std::string where = "song " + std::to_string(song);
  if (block >= 0) where += " block " + std::to_string(block);
  return where;
}

MendPlan PlanMend(const check::Inspection& input, const MendOptions& options) {
  return Planner(input, options).Run();
}

namespace {

// "1 frame", "3 frames".
std::string FrameCount(std::uint32_t frames) {
  return std::to_string(frames) + (frames == 1 ? " frame" : " frames");
}

}  // namespace

std::string EndText(const check::SongLength& result) {
  std::string text(check::SongEndName(result.end));
  switch (result.end) {
    case check::SongEnd::kLoop:
      // With an intro of 0 frames, a loop of 1 frame and exact unset, this adds ": intro 0 frames,
      // loop 1 frame" to the name of the end.
      text += ": intro " + FrameCount(result.introFrames) + ", loop " +
              FrameCount(result.loopFrames) + (result.exact ? ", exact" : "");
      break;
    case check::SongEnd::kSilence:
    case check::SongEnd::kRunaway:
      // For these two ends introFrames is the whole time told, and loopFrames is not used.
      text += " after " + FrameCount(result.introFrames);
      break;
    case check::SongEnd::kNone:
      text += " within the window";
      break;
  }
  return text;
}

bool NeedsMend(const check::Inspection& input, const MendPlan& plan,
               const std::vector<FoundLength>& lengths) {
  if (plan.layoutMends) return true;
  // Reached only without layout mends, and then the input must hold a file, since the optional is
  // dereferenced unchecked. The lengths must come from this same input too, because found.song
  // indexes its songs directly.
  const AyFile& file = *input.read.file;
  return std::any_of(lengths.begin(), lengths.end(), [&](const FoundLength& found) {
    // Either field is enough: a song stored with length 500 and fade 0 needs no mend if the
    // emulation suggests just that, but does if it suggests a fade of 50.
    const SongData& data = file.songs[static_cast<std::size_t>(found.song)].data;
    return data.songLength != found.found.suggestedLengthFrames ||
           data.fadeLength != found.found.suggestedFadeFrames;
  });
}

}  // namespace kestrune::fix
