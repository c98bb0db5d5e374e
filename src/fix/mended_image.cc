#include "fix/mended_image.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <deque>
#include <string_view>
#include <utility>

#include "base/printable.h"
#include "builder/block_files.h"
#include "builder/pipeline.h"
#include "format/coding.h"
#include "unpack/script_values.h"
#include "unpack/unpack_plan.h"

namespace kestrune::fix {
namespace {

using check::Finding;
using check::FindingKind;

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

// The mend of one file's records, step by step, on a copy of what the reader read.
class ImageMender {
 public:
  ImageMender(const check::Inspection& input, const std::vector<FoundLength>& lengths,
              const MendOptions& options)
      : input_(input),
        lengths_(lengths),
        options_(options),
        read_(input.read),
        file_(*read_.file),
        extended_(input.bytes) {}

  MendedImage Run() {
    for (const AySong& song : file_.songs) {
      first_addresses_.push_back(song.blocks.empty() ? 0 : song.blocks.front().entry.address);
    }
    PlainTexts();
    Lengths();
    MergeOverlaps();
    LeaveOutEmptyBlocks();
    KeepInit();
    SayLayoutMends();
    Build();
    return std::move(mended_);
  }

 private:
  void Change(int song, std::string text) {
    mended_.changes.push_back({PlaceName(song, -1), std::move(text)});
  }

  // With --texts ascii, every text that is not plain ASCII a script can hold.
  void PlainTexts() {
    if (options_.texts != TextChoice::kAscii) return;
    const auto plain = [&](AyText& text, const std::string& where) {
      if (!text.present || (IsAscii(text.bytes) && !FindTextFaults(text.bytes).any())) return;
      const std::string& kept = texts_.emplace_back(PlainText(text.bytes));
      mended_.changes.push_back(
          {where, "text " + QuoteBytes(text.bytes) + " given its plain form " + QuoteBytes(kept)});
      text.bytes = kept;
      text.terminated = true;
    };
    plain(file_.author, "file author");
    plain(file_.misc, "file misc");
    for (std::size_t i = 0; i < file_.songs.size(); ++i) {
      plain(file_.songs[i].name, PlaceName(static_cast<int>(i), -1) + " name");
    }
  }

  // The lengths found; a length 0 that none replaces is kept, written back after the build (a
  // script cannot say it).
  void Lengths() {
    for (const FoundLength& found : lengths_) {
      SongData& data = file_.songs[static_cast<std::size_t>(found.song)].data;
      const std::uint16_t length = found.found.suggestedLengthFrames;
      const std::uint16_t fade = found.found.suggestedFadeFrames;
      if (data.songLength == length && data.fadeLength == fade) continue;
      Change(found.song, "songlength " + Frames(data.songLength) + " and fadelength " +
                             Frames(data.fadeLength) + " become " + Frames(length) + " and " +
                             Frames(fade) + ", found by emulation (" + EndText(found.found) + ")");
      data.songLength = length;
      data.fadeLength = fade;
    }
    for (std::size_t i = 0; i < file_.songs.size(); ++i) {
      if (file_.songs[i].dataPosition && file_.songs[i].data.songLength == 0) {
        zero_kept_.push_back(static_cast<int>(i));
      }
    }
  }

  // The blocks of a song that overlap become libgme's memory image, their data appended to the
  // file's bytes as the description's source.
  void MergeOverlaps() {
    std::vector<std::pair<std::size_t, std::vector<MergedBlock>>> merges;
    for (std::size_t i = 0; i < file_.songs.size(); ++i) {
      if (HasFinding(input_, FindingKind::kOverlappingBlocks, static_cast<int>(i))) {
        merges.emplace_back(i, MergeBlocks(file_.songs[i], input_.songs[i], extended_));
      }
    }
    file_.bytes = extended_;  // no longer grows: views into it stay valid
    for (auto& [index, blocks] : merges) {
      AySong& song = file_.songs[index];
      const std::size_t before = song.blocks.size();
      std::vector<AyBlock> replaced;
      for (const MergedBlock& merged : blocks) {
        AyBlock& block = replaced.emplace_back();
        block.entryPosition = song.blocks.front().entryPosition;
        block.entry = {merged.address, static_cast<std::uint16_t>(merged.length), 1};
        block.dataPosition = static_cast<std::int64_t>(merged.offset);
        block.data = file_.bytes.substr(merged.offset, merged.length);
      }
      song.blocks = std::move(replaced);
      Change(static_cast<int>(index), std::to_string(before) + " blocks that overlap become " +
                                          std::to_string(song.blocks.size()) +
                                          " holding the same memory as libgme loads");
    }
  }

  // A block that loads nothing is left out, where another block remains.
  void LeaveOutEmptyBlocks() {
    for (std::size_t i = 0; i < file_.songs.size(); ++i) {
      std::vector<AyBlock>& blocks = file_.songs[i].blocks;
      const auto loads = [](const AyBlock& block) { return !block.data.empty(); };
      if (std::none_of(blocks.begin(), blocks.end(), loads)) continue;
      const std::size_t before = blocks.size();
      std::erase_if(blocks, [](const AyBlock& block) { return block.data.empty(); });
      if (blocks.size() != before) {
        Change(static_cast<int>(i), std::to_string(before - blocks.size()) +
                                        " empty block(s) left out: they load nothing");
      }
    }
  }

  // Init 0 calls the first block's address: where the mend changed the first block, init is
  // given the address it stood for.
  void KeepInit() {
    for (std::size_t i = 0; i < file_.songs.size(); ++i) {
      AySong& song = file_.songs[i];
      const std::uint16_t first = first_addresses_[i];
      if (song.points.init == 0 && !song.blocks.empty() &&
          song.blocks.front().entry.address != first) {
        song.points.init = first;
        Change(static_cast<int>(i),
               "init 0 becomes " + HexAddress(first) + ", the first block's address it stood for");
      }
    }
  }

  // What the layout alone mends: every record at an even position, every pointer forward.
  void SayLayoutMends() {
    for (const Finding& finding : input_.findings) {
      if (finding.kind != FindingKind::kOddPosition &&
          finding.kind != FindingKind::kNegativePointer) {
        continue;
      }
      std::string text(finding.rule().code);
      text += " at " + std::to_string(finding.position);
      if (finding.subject != FindingSubject::kNone) {
        text += " (" + std::string(FindingSubjectText(finding.subject)) + ")";
      }
      text += finding.kind == FindingKind::kOddPosition ? ": now at an even position"
                                                        : ": now a pointer forward";
      mended_.changes.push_back({PlaceName(finding.song, finding.block), std::move(text)});
    }
  }

  void Build() {
    const UnpackPlan description = PlanUnpack(read_, TextTails::kLeftOut);
    if (description.refusal) {
      mended_.failure = *description.refusal;
      return;
    }
    // Bytes of the input that nothing points to are not carried over; said as the unpacker says
    // them of the input itself (the ripper text where its layout puts it is kept).
    for (const std::string& line : PlanUnpack(input_.read, TextTails::kLeftOut).unreferenced) {
      constexpr std::string_view kFile = "file: ";
      const std::string_view text(line);
      mended_.changes.push_back(
          {"file", std::string(text.substr(text.rfind(kFile, 0) == 0 ? kFile.size() : 0))});
    }
    for (const UnsayableField& field : description.unsayable) {
      // The placeholder for a kept length 0 is no change: the 0 is written back below.
      if (field.field() == "songlength") continue;
      std::string change(field.field());
      change.append(": ").append(field.why()).append("; now ").append(field.substitute());
      mended_.changes.push_back({std::string(field.where()), std::move(change)});
    }
    BlockFileViews blocks;
    for (const UnpackedBlockFile& block : description.blockFiles) {
      blocks.Put(block.name, block.bytes);
    }
    Result<std::string> built = BuildAyImage(description.script, blocks);
    if (!built.ok()) {
      mended_.failure = "the mended description does not build: " + built.status().message();
      return;
    }
    mended_.bytes = std::move(built).value();
    if (zero_kept_.empty()) return;
    const AyReadResult again = ReadAyFile(mended_.bytes);
    for (const int number : zero_kept_) {
      const AySong& song = again.file->songs[static_cast<std::size_t>(number)];
      EncodeBigEndian16(
          mended_.bytes.data() + *song.dataPosition + kFieldOffset<&SongData::songLength>, 0);
    }
  }

  const check::Inspection& input_;
  const std::vector<FoundLength>& lengths_;
  const MendOptions& options_;
  AyReadResult read_;  // the input as read, mended step by step
  AyFile& file_;
  // The input's bytes and the merged blocks' data after them: the description's source.
  std::string extended_;
  std::deque<std::string> texts_;  // the plain forms of texts, which the copy's views point to
  std::vector<std::uint16_t> first_addresses_;  // each song's first block's, as read
  std::vector<int> zero_kept_;                  // songs whose length 0 stays
  MendedImage mended_;
};

}  // namespace

MendedImage BuildMended(const check::Inspection& input, const MendPlan& plan,
                        const std::vector<FoundLength>& lengths, const MendOptions& options) {
  if (plan.blocked) {
    MendedImage refused;
    refused.failure = "the file is left as it is: " + plan.left.front().text;
    return refused;
  }
  return ImageMender(input, lengths, options).Run();
}

}  // namespace kestrune::fix
