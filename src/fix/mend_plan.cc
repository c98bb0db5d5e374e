#include "fix/mend_plan.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <deque>
#include <string_view>
#include <utility>

#include "base/printable.h"
#include "builder/block_files.h"
#include "builder/pipeline.h"
#include "fix/sound_proof.h"
#include "format/coding.h"
#include "unpack/script_values.h"
#include "unpack/unpack_plan.h"

namespace kestrune::fix {
namespace {

using check::Finding;
using check::FindingKind;

std::string Where(int song, int block) {
  if (song < 0) return "file";
  std::string where = "song " + std::to_string(song);
  if (block >= 0) where += " block " + std::to_string(block);
  return where;
}

std::string Frames(std::uint32_t frames) {
  return TimeValue(static_cast<std::uint16_t>(frames)) + " (" + std::to_string(frames) +
         (frames == 1 ? " frame)" : " frames)");
}

// The text as --texts ascii gives it: what a script can say of it, each byte that is no
// printable ASCII character a question mark.
std::string PlainText(std::string_view text) {
  std::string plain = SayablePart(text);
  for (char& c : plain) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte > 0x7E) c = '?';
  }
  return SayablePart(plain);
}

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Whether the text's bytes are the ones its mended form holds as they are.
bool TextKeptAsIs(const AyText& text) { return !text.present || !FindTextFaults(text.bytes).any(); }

class Planner {
 public:
  Planner(const check::Inspection& input, const MendOptions& options)
      : in_(input), options_(options) {}

  MendPlan Run() {
    if (!in_.read.file) {
      Block("file", "not a ZXAYEMUL file: nothing to mend");
      return std::move(plan_);
    }
    const AyFile& file = *in_.read.file;
    if (file.header.specialPlayerPtr != 0) {
      Block("file", "a special player, which Kestrune's layout cannot carry");
    }
    for (const Finding& finding : in_.findings) Judge(finding);
    JudgeTexts();
    for (std::size_t i = 0; i < file.songs.size(); ++i) {
      const SongData& data = file.songs[i].data;
      if (data.channelA != 0 || data.channelB != 1 || data.channelC != 2 ||
          data.channelNoise != 3) {
        Block(Where(static_cast<int>(i), -1),
              "channel bytes other than 0 1 2 3, which Kestrune's layout cannot carry");
      }
      const bool zero = file.songs[i].dataPosition && data.songLength == 0;
      if (options_.lengths == LengthChoice::kAll ||
          (options_.lengths == LengthChoice::kZero && zero)) {
        plan_.timed.push_back(static_cast<int>(i));
      }
    }
    return std::move(plan_);
  }

 private:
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

  void Judge(const Finding& finding) {
    const std::string where = Where(finding.song, finding.block);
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
          plan_.layoutMends = true;
        } else {
          Keep(where, code + ": the text is kept as it is (--texts ascii gives its plain form)");
        }
        break;
      case FindingKind::kZeroLength:
        if (options_.lengths == LengthChoice::kNone) {
          Keep(where, code + ": the song length 0 is kept (--lengths none)");
        }
        break;
      case FindingKind::kBlockPastEnd:
        plan_.layoutMends = true;
        plan_.players.push_back(
            {where,
             "block past the end of the file: libgme warned \"Missing file data\"; every "
             "player now loads the bytes that were there, as a block of that length"});
        break;
      case FindingKind::kOverlappingBlocks:
        plan_.layoutMends = true;
        plan_.players.push_back(
            {where,
             "overlapping blocks: players that load blocks in another order than the "
             "list's got other bytes; every player now gets one memory image, libgme's"});
        break;
      case FindingKind::kBlockPastAddressSpace:
        plan_.layoutMends = true;
        plan_.players.push_back(
            {where,
             "block past #FFFF: libgme warned \"Bad data block size\" and cut it; every "
             "player now gets it cut at #FFFF"});
        break;
      case FindingKind::kFirstSongOutOfRange:
        plan_.players.push_back(
            {where,
             "first song out of range: ZXTune and ym2149-rs rejected the file; they now "
             "start song 0, as libgme did"});
        plan_.layoutMends = true;
        break;
      case FindingKind::kEmptyBlockAtEnd:
        plan_.players.push_back(
            {where,
             "empty block at the end: ym2149-rs rejected the file; the block, which "
             "loads nothing, is left out"});
        plan_.layoutMends = true;
        break;
      case FindingKind::kNullTextPointer:
        break;  // a zero pointer reaches its own two zero bytes: the empty text for every reader
      case FindingKind::kNegativePointer:
        plan_.layoutMends = true;
        plan_.players.push_back(
            {where,
             "negative pointer: OpenCP's info reader and dumper read it unsigned, forwards; "
             "every reader now finds what libgme found, through a pointer forward"});
        break;
      case FindingKind::kTextPointerOutsideFile:
      case FindingKind::kOddPosition:
      case FindingKind::kUnterminatedText:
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
      Block(where,
            QuoteBytes(text.bytes) + " has " + DescribeTextFaults(FindTextFaults(text.bytes)) +
                ", which Kestrune's layout cannot keep (--texts ascii gives its plain form)");
    };
    judge(file.author, "file author");
    judge(file.misc, "file misc");
    for (std::size_t i = 0; i < file.songs.size(); ++i) {
      judge(file.songs[i].name, Where(static_cast<int>(i), -1) + " name");
    }
  }

  const check::Inspection& in_;
  const MendOptions& options_;
  MendPlan plan_;
};

std::string EndText(const length::LengthResult& result) {
  std::string text(length::EndKindName(result.end));
  switch (result.end) {
    case length::EndKind::kLoop:
      text += ": intro " + std::to_string(result.introFrames) + " frames, loop " +
              std::to_string(result.loopFrames) + " frames" + (result.exact ? ", exact" : "");
      break;
    case length::EndKind::kSilence:
      text += " after " + std::to_string(result.introFrames) + " frames";
      break;
    case length::EndKind::kRunaway:
      text += " after " + std::to_string(result.introFrames) + " frames";
      break;
    case length::EndKind::kNone:
      text += " within the window";
      break;
  }
  return text;
}

// The blocks of `song` as libgme loads them, merged into as few blocks as hold the same memory:
// one for each run of bytes that some block loads, the later block's bytes where they overlap.
// The merged blocks' data are appended to `store`.
struct MergedBlock {
  std::uint16_t address;
  std::size_t offset;  // where in `store` its data begin
  std::size_t length;
};
std::vector<MergedBlock> MergeBlocks(const AySong& song, const check::InspectedSong& inspected,
                                     std::string& store) {
  std::array<std::uint8_t, kAddressSpaceSize> memory{};
  std::bitset<kAddressSpaceSize> loaded;
  for (std::size_t j = 0; j < inspected.libgmeBlocks; ++j) {
    const AyBlock& block = song.blocks[j];
    const auto count = static_cast<std::size_t>(inspected.blocks[j].loaded);
    for (std::size_t k = 0; k < count; ++k) {
      memory[block.entry.address + k] = static_cast<std::uint8_t>(block.data[k]);
      loaded.set(block.entry.address + k);
    }
  }
  std::vector<MergedBlock> merged;
  // No block loads at address 0 (a zero address word ends the list), so no run starts there.
  for (std::size_t at = 1; at < kAddressSpaceSize;) {
    if (!loaded.test(at)) {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < kAddressSpaceSize && loaded.test(end) &&
           end - at < static_cast<std::size_t>(kMaxBlockLength)) {
      ++end;
    }
    merged.push_back({static_cast<std::uint16_t>(at), store.size(), end - at});
    store.append(reinterpret_cast<const char*>(memory.data()) + at, end - at);
    at = end;
  }
  return merged;
}

bool HasFinding(const check::Inspection& input, FindingKind kind, int song) {
  return std::any_of(input.findings.begin(), input.findings.end(), [&](const Finding& finding) {
    return finding.kind == kind && finding.song == song;
  });
}

}  // namespace

MendPlan PlanMend(const check::Inspection& input, const MendOptions& options) {
  return Planner(input, options).Run();
}

std::vector<FoundLength> FindLengths(const check::Inspection& input, const MendPlan& plan,
                                     const MendOptions& options) {
  std::vector<FoundLength> found;
  for (const int song : plan.timed) {
    ProofReference reference{};
    const std::optional<length::SongImage> image = ReferenceImage(input, song, &reference);
    if (!image) continue;
    const length::LengthResult result = length::FindSongLength(*image, options.search);
    found.push_back(
        {song, result.suggestedLengthFrames, result.suggestedFadeFrames, EndText(result)});
  }
  return found;
}

bool NeedsMend(const check::Inspection& input, const MendPlan& plan,
               const std::vector<FoundLength>& lengths) {
  if (plan.layoutMends) return true;
  const AyFile& file = *input.read.file;
  return std::any_of(lengths.begin(), lengths.end(), [&](const FoundLength& found) {
    const SongData& data = file.songs[static_cast<std::size_t>(found.song)].data;
    return data.songLength != found.length || data.fadeLength != found.fade;
  });
}

MendedImage BuildMended(const check::Inspection& input, const MendPlan& plan,
                        const std::vector<FoundLength>& lengths, const MendOptions& options) {
  MendedImage mended;
  if (plan.blocked) {
    mended.failure = "the file is left as it is: " + plan.left.front().text;
    return mended;
  }
  AyReadResult read = input.read;
  AyFile& file = *read.file;
  // Texts and merged block data that the description holds beyond the file's bytes.
  std::deque<std::string> texts;
  std::string extended(input.bytes);
  std::vector<std::pair<int, std::vector<MergedBlock>>> merges;

  const auto plain = [&](AyText& text, const std::string& where) {
    if (!text.present || options.texts != TextChoice::kAscii) return;
    if (IsAscii(text.bytes) && !FindTextFaults(text.bytes).any()) return;
    std::string& kept = texts.emplace_back(PlainText(text.bytes));
    mended.changes.push_back(
        {where, "text " + QuoteBytes(text.bytes) + " given its plain form " + QuoteBytes(kept)});
    text.bytes = kept;
    text.terminated = true;
  };
  plain(file.author, "file author");
  plain(file.misc, "file misc");
  std::vector<int> zero_kept;  // songs whose length 0 is kept: written 0 after the build
  for (std::size_t i = 0; i < file.songs.size(); ++i) {
    AySong& song = file.songs[i];
    const int number = static_cast<int>(i);
    plain(song.name, Where(number, -1) + " name");
    if (song.dataPosition && song.data.songLength == 0 &&
        std::none_of(lengths.begin(), lengths.end(),
                     [&](const FoundLength& found) { return found.song == number; })) {
      zero_kept.push_back(number);
    }
    if (HasFinding(input, FindingKind::kOverlappingBlocks, number)) {
      merges.emplace_back(number, MergeBlocks(song, input.songs[i], extended));
    }
  }
  for (const FoundLength& found : lengths) {
    SongData& data = file.songs[static_cast<std::size_t>(found.song)].data;
    if (data.songLength == found.length && data.fadeLength == found.fade) continue;
    mended.changes.push_back(
        {Where(found.song, -1), "songlength " + Frames(data.songLength) + " and fadelength " +
                                    Frames(data.fadeLength) + " become " + Frames(found.length) +
                                    " and " + Frames(found.fade) + ", found by emulation (" +
                                    found.how + ")"});
    data.songLength = found.length;
    data.fadeLength = found.fade;
  }
  file.bytes = extended;
  // Init 0 calls the first block's address: where the mend changes the first block, init is
  // given the address it stood for.
  std::vector<std::uint16_t> first_addresses;
  for (const AySong& song : file.songs) {
    first_addresses.push_back(song.blocks.empty() ? 0 : song.blocks.front().entry.address);
  }
  for (auto& [number, blocks] : merges) {
    AySong& song = file.songs[static_cast<std::size_t>(number)];
    const std::size_t before = song.blocks.size();
    std::vector<AyBlock> replaced;
    for (const MergedBlock& merged : blocks) {
      AyBlock& block = replaced.emplace_back();
      block.entryPosition = song.blocks.front().entryPosition;
      block.entry = {merged.address, static_cast<std::uint16_t>(merged.length), 1};
      block.dataPosition = static_cast<std::int64_t>(merged.offset);
      block.data = std::string_view(extended).substr(merged.offset, merged.length);
    }
    song.blocks = std::move(replaced);
    mended.changes.push_back({Where(number, -1), std::to_string(before) +
                                                     " blocks that overlap become " +
                                                     std::to_string(song.blocks.size()) +
                                                     " holding the same memory as libgme loads"});
  }
  // A block that loads nothing is left out, where another block remains.
  for (std::size_t i = 0; i < file.songs.size(); ++i) {
    std::vector<AyBlock>& blocks = file.songs[i].blocks;
    const bool any_data = std::any_of(blocks.begin(), blocks.end(),
                                      [](const AyBlock& block) { return !block.data.empty(); });
    if (!any_data) continue;
    const std::size_t before = blocks.size();
    std::erase_if(blocks, [](const AyBlock& block) { return block.data.empty(); });
    if (blocks.size() != before) {
      mended.changes.push_back(
          {Where(static_cast<int>(i), -1),
           std::to_string(before - blocks.size()) + " empty block(s) left out: they load nothing"});
    }
  }

  // What the layout alone mends: every record at an even position, every pointer forward and
  // inside the file.
  for (const Finding& finding : input.findings) {
    if (finding.kind != FindingKind::kOddPosition &&
        finding.kind != FindingKind::kNegativePointer) {
      continue;
    }
    std::string text(finding.rule().code);
    text += " at " + std::to_string(finding.position);
    if (!finding.subject.empty()) text += " (" + std::string(finding.subject) + ")";
    text += finding.kind == FindingKind::kOddPosition ? ": now at an even position"
                                                      : ": now a pointer forward";
    mended.changes.push_back({Where(finding.song, finding.block), std::move(text)});
  }
  for (std::size_t i = 0; i < file.songs.size(); ++i) {
    AySong& song = file.songs[i];
    const std::uint16_t first = first_addresses[i];
    if (song.points.init == 0 && !song.blocks.empty() &&
        song.blocks.front().entry.address != first) {
      song.points.init = first;
      mended.changes.push_back(
          {Where(static_cast<int>(i), -1),
           "init 0 becomes " + HexAddress(first) + ", the first block's address it stood for"});
    }
  }
  const UnpackPlan description = PlanUnpack(read, TextTails::kLeftOut);
  if (description.refusal) {
    mended.failure = *description.refusal;
    return mended;
  }
  for (const UnsayableField& field : description.unsayable) {
    // The placeholder for a kept length 0 is no change: the 0 is written back below.
    if (field.field == "songlength") continue;
    mended.changes.push_back(
        {field.where, field.field + ": " + field.why + "; now " + field.substitute});
  }
  BlockFileViews blocks;
  for (const UnpackedBlockFile& block : description.blockFiles) blocks.Put(block.name, block.bytes);
  Result<std::string> built = BuildAyImage(description.script, blocks);
  if (!built.ok()) {
    mended.failure = "the mended description does not build: " + built.status().message();
    return mended;
  }
  mended.bytes = std::move(built).value();
  if (!zero_kept.empty()) {
    const AyReadResult again = ReadAyFile(mended.bytes);
    for (const int number : zero_kept) {
      const AySong& song = again.file->songs[static_cast<std::size_t>(number)];
      EncodeBigEndian16(
          mended.bytes.data() + *song.dataPosition + kFieldOffset<&SongData::songLength>, 0);
    }
  }
  return mended;
}

}  // namespace kestrune::fix
