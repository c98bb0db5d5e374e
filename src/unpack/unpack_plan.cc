#include "unpack/unpack_plan.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include "base/notation.h"
#include "base/printable.h"
#include "format/byte_range.h"
#include "script/script_line.h"
#include "unpack/script_values.h"

namespace kestrune {
namespace {

// libgme plays a song whose length is 0 for 150 seconds.
constexpr std::uint16_t kLossySongLength = 150 * kFramesPerSecond;
constexpr std::string_view kLineEnd = "\r\n";

std::string Bytes(std::int64_t count) {
  return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

// Why the pointer `value` in the field at `field` reaches no `size` bytes of a file of
// `file_size` bytes, for a report, appended to `out`: "its pointer is 0", "its pointer reaches
// position -27045, outside the file" or "... too near the end of the file for its 14 bytes".
void AppendPointerFault(std::string& out, std::int64_t field, std::uint16_t value,
                        std::int64_t size, std::int64_t file_size) {
  if (value == 0) {
    out.append("its pointer is 0");
    return;
  }
  const std::int64_t target = ResolvePointer(field, value);
  out.append("its pointer reaches position ").append(std::to_string(target));
  if (target < 0 || target >= file_size) {
    out.append(", outside the file");
    return;
  }
  out.append(", too near the end of the file for its ").append(std::to_string(size));
  out.append(" bytes");
}

// Why a song's blocks are cut, for a report: the text before and after kMaxBlockEntries.
constexpr std::string_view kTooManyBlocks = "the file holds more block entries than the ";
constexpr std::string_view kTooManyBlocksEnd = " that are read";

// A text as the script says it.
struct SaidText {
  std::string value;           // empty: its line is left out
  std::int64_t position = -1;  // of the file's text, for the order of the texts
};

struct SaidSong {
  int number = 0;  // in the file
  SaidText name;
  SongData data;
  SongPoints points;
  std::vector<std::pair<std::size_t, std::uint16_t>> blocks;  // block file, address
};

class Planner {
 public:
  Planner(const AyReadResult& read, TextTails tails)
      : file_(*read.file),
        tails_said_(tails),
        size_(static_cast<std::int64_t>(file_.bytes.size())),
        lists_cut_(file_.songs.size(), false) {
    for (const ReadFinding& finding : read.findings) {
      if (finding.code == ReadFindingCode::kTooManyBlocks && finding.song >= 0 &&
          static_cast<std::size_t>(finding.song) < lists_cut_.size()) {
        lists_cut_[static_cast<std::size_t>(finding.song)] = true;
      }
    }
  }

  UnpackPlan Run() {
    const ModuleHeader& header = file_.header;
    if (header.specialPlayerPtr != 0) {
      const std::int64_t field = kFieldOffset<&ModuleHeader::specialPlayerPtr>;
      Unsayable(file_lines_, "file", "special player",
                {HexAddress(header.specialPlayerPtr), " (to position ",
                 std::to_string(ResolvePointer(field, header.specialPlayerPtr)),
                 "), and kestrune writes no special player"},
                {"none; its bytes are left out"});
    }
    if (tails_said_ == TextTails::kSaid) FindTextTails();
    author_ = SayText(file_lines_, "file", "author", file_.author,
                      kFieldOffset<&ModuleHeader::authorPtr>, header.authorPtr);
    misc_ = SayText(file_lines_, "file", "misc", file_.misc, kFieldOffset<&ModuleHeader::miscPtr>,
                    header.miscPtr);
    // Room for a report of each block and of each song, which most files fit: a file of
    // thousands of blocks otherwise moves them all again and again.
    std::size_t entries = 0;
    for (const AySong& song : file_.songs) entries += song.blocks.size();
    song_lines_.reserve(entries + file_.songs.size());
    songs_.reserve(file_.songs.size());
    for (std::size_t i = 0; i < file_.songs.size(); ++i) SaySong(static_cast<int>(i));
    SaySongCount();
    SayFirstSong();
    SayRipper();

    plan_.unsayable.reserve(file_lines_.size() + song_lines_.size());
    plan_.unsayable.insert(plan_.unsayable.end(), std::make_move_iterator(file_lines_.begin()),
                           std::make_move_iterator(file_lines_.end()));
    plan_.unsayable.insert(plan_.unsayable.end(), std::make_move_iterator(song_lines_.begin()),
                           std::make_move_iterator(song_lines_.end()));
    FindUnreferenced();
    if (songs_.empty()) {
      plan_.refusal = "file: no song can be said, so there is nothing to write";
      return std::move(plan_);
    }
    WriteScript();
    std::int64_t total = static_cast<std::int64_t>(plan_.script.size());
    for (const UnpackedBlockFile& block : plan_.blockFiles) {
      total += static_cast<std::int64_t>(block.bytes.size());
    }
    if (total > kMaxUnpackedBytes) {
      plan_.refusal = "file: the script and block files would take " + Bytes(total) +
                      ", more than the " + Bytes(kMaxUnpackedBytes) +
                      " kestrune-unpack writes for one file";
    }
    return std::move(plan_);
  }

 private:
  static void Unsayable(std::vector<UnsayableField>& lines, std::string_view where,
                        std::string_view field, UnsayableField::Pieces why,
                        UnsayableField::Pieces substitute) {
    lines.emplace_back(where, field, why, substitute);
  }

  // "missing: its pointer is 0" and the like (see AppendPointerFault), valid until the next
  // call: made where a file may have thousands of them, one for each song.
  std::string_view Missing(std::int64_t field, std::uint16_t value, std::int64_t size) {
    missing_.assign("missing: ");
    AppendPointerFault(missing_, field, value, size, size_);
    return missing_;
  }

  SaidText SayText(std::vector<UnsayableField>& lines, std::string_view where,
                   std::string_view field, const AyText& text, std::int64_t pointer_field,
                   std::uint16_t pointer) {
    if (!text.present) {
      Unsayable(lines, where, field, {Missing(pointer_field, pointer, 1)},
                {"the empty text, which players show for it"});
      return {};
    }
    if (const auto tail = tails_.find(text.position); tail != tails_.end()) {
      const std::string_view bytes = tail->second.bytes;
      if (used_tails_.insert(text.position).second) {
        extra_used_.push_back(
            {text.position, text.position + static_cast<std::int64_t>(bytes.size()) + 1});
        ripper_taken_ = std::max(ripper_taken_, tail->second.ripperTaken);
        ++plan_.textTails;
      }
      return {std::string(bytes), text.position};
    }
    SaidText said{std::string(text.bytes), text.position};
    const TextFaults faults = FindTextFaults(text.bytes);
    if (!faults.any() && text.terminated) return said;
    std::string why = QuoteBytes(text.bytes);
    if (faults.any()) why += " has " + DescribeTextFaults(faults);
    if (!text.terminated) {
      why += faults.any() ? ", and no zero byte ends it in the file" : ": no zero byte ends it";
    }
    said.value = SayablePart(text.bytes);
    std::string substitute = said.value.empty() ? "the empty text" : QuoteBytes(said.value);
    if (!text.terminated) substitute += ", the bytes up to the end of the file";
    Unsayable(lines, where, field, {why}, {substitute});
    return said;
  }

  void SaySong(int number) {
    const AySong& song = file_.songs[static_cast<std::size_t>(number)];
    const std::string where = "song " + std::to_string(number);
    constexpr std::string_view kLeftOut = "the song is left out, as no player can start it";
    if (!song.dataPosition) {
      Unsayable(song_lines_, where, "song data",
                {Missing(song.entryPosition + kFieldOffset<&SongEntry::dataPtr>, song.entry.dataPtr,
                         kRecordSize<SongData>)},
                {kLeftOut});
      return;
    }
    const std::int64_t data_at = *song.dataPosition;
    if (!song.pointsPosition) {
      Unsayable(song_lines_, where, "stack, init and interrupt",
                {Missing(data_at + kFieldOffset<&SongData::pointsPtr>, song.data.pointsPtr,
                         kRecordSize<SongPoints>)},
                {kLeftOut});
      return;
    }
    const bool cut = lists_cut_[static_cast<std::size_t>(number)];
    if (!song.blockListPosition) {
      Unsayable(song_lines_, where, "blocks",
                {Missing(data_at + kFieldOffset<&SongData::addressesPtr>, song.data.addressesPtr,
                         kBlockListEndSize)},
                {kLeftOut});
      return;
    }
    if (song.blocks.empty() && cut) {
      Unsayable(
          song_lines_, where, "blocks",
          {"none read: ", kTooManyBlocks, std::to_string(kMaxBlockEntries), kTooManyBlocksEnd},
          {kLeftOut});
      return;
    }
    if (song.blocks.empty()) {
      Unsayable(song_lines_, where, "blocks",
                {"none: the list begins with the zero word that ends it (a block cannot load at "
                 "address 0)"},
                {kLeftOut});
      return;
    }
    SaidSong said;
    said.number = number;
    said.name = SayText(song_lines_, where, "name", song.name,
                        song.entryPosition + kFieldOffset<&SongEntry::namePtr>, song.entry.namePtr);
    said.data = song.data;
    said.points = song.points;
    const SongData& data = song.data;
    if (data.channelA != 0 || data.channelB != 1 || data.channelC != 2 || data.channelNoise != 3) {
      Unsayable(song_lines_, where, "channels",
                {std::to_string(data.channelA), " ", std::to_string(data.channelB), " ",
                 std::to_string(data.channelC), " ", std::to_string(data.channelNoise),
                 ", and kestrune writes 0 1 2 3 only"},
                {"0 1 2 3"});
    }
    if (data.songLength == 0) {
      said.data.songLength = kLossySongLength;
      Unsayable(song_lines_, where, "songlength", {"0, which a script cannot give"},
                {TimeValue(kLossySongLength), " (", std::to_string(kLossySongLength),
                 " frames), the 150 s libgme plays for a length of 0"});
    }
    if (cut) {
      Unsayable(song_lines_, where, "blocks",
                {kTooManyBlocks, std::to_string(kMaxBlockEntries), kTooManyBlocksEnd},
                {"the ", std::to_string(song.blocks.size()), " blocks read"});
    }
    said.blocks.reserve(song.blocks.size());
    for (std::size_t j = 0; j < song.blocks.size(); ++j) {
      const AyBlock& block = song.blocks[j];
      said.blocks.emplace_back(SayBlock(number, static_cast<int>(j), block), block.entry.address);
    }
    songs_.push_back(std::move(said));
  }

  // Whether libgme, which reads the data pointer of `block` signed, finds its data outside the
  // file (at its end only when there is something to load).
  bool DataOutsideFile(const AyBlock& block) const {
    const std::int64_t position = block.dataPosition;
    return position < 0 || position > size_ || (position == size_ && block.entry.length > 0);
  }

  // Where players that read the data pointer of `block` unsigned find its data, when libgme,
  // which reads it signed, finds none in the file and that other reading does: the bytes there,
  // cut at the end of the file.
  std::optional<ByteRange> UnsignedData(const AyBlock& block) const {
    if (block.entry.offset == 0 || !DataOutsideFile(block)) return std::nullopt;
    const std::int64_t target =
        block.entryPosition + kFieldOffset<&BlockEntry::offset> + block.entry.offset;
    if (target >= size_) return std::nullopt;
    return ByteRange{target, target + std::min<std::int64_t>(block.entry.length, size_ - target)};
  }

  // The block file that holds what `block` loads, made when it is new.
  std::size_t SayBlock(int song, int number, const AyBlock& block) {
    // Made only for a report: most blocks have none.
    char where_text[48];
    std::string_view where_said;
    const auto where = [&]() {
      if (where_said.empty()) {
        const int size =
            std::snprintf(where_text, sizeof where_text, "song %d block %d", song, number);
        where_said = std::string_view(where_text, static_cast<std::size_t>(size));
      }
      return where_said;
    };
    const BlockEntry& entry = block.entry;
    std::int64_t position = block.dataPosition;
    // The bytes the reader found for it (those of its data region, when that lies in the file;
    // when not, its data pointer fails and is said below). Taken from the block, so that a file
    // edited after it was read, as kestrune-fix edits one, is planned as it now stands.
    std::string_view data = block.data;
    if (entry.offset == 0) {
      Unsayable(
          song_lines_, where(), "data pointer", {"0, which libgme takes for no data"},
          {"the ", Bytes(static_cast<std::int64_t>(data.size())), " from position ",
           std::to_string(position), " on, the pointer's own, that players which follow it load"});
    } else if (DataOutsideFile(block)) {
      const std::string address = HexAddress(entry.offset);
      const std::string signed_position = std::to_string(position);
      constexpr std::string_view kSigned =
          " when read signed, as libgme reads it: outside the file";
      if (const std::optional<ByteRange> found = UnsignedData(block)) {
        position = found->begin;
        data = file_.bytes.substr(static_cast<std::size_t>(position),
                                  static_cast<std::size_t>(found->size()));
        extra_used_.push_back(*found);
        Unsayable(song_lines_, where(), "data pointer",
                  {address, " reaches position ", signed_position, kSigned},
                  {"the bytes at position ", std::to_string(position),
                   ", where players that read it unsigned find them"});
      } else {
        position = -1;
        data = {};
        Unsayable(
            song_lines_, where(), "data pointer",
            {address, " reaches position ", signed_position, kSigned, ", read unsigned as well"},
            {"an empty block, which loads nothing"});
      }
    }
    if (position >= 0 && data.size() < entry.length) {
      const std::string held = Bytes(static_cast<std::int64_t>(data.size()));
      Unsayable(song_lines_, where(), "length",
                {Bytes(entry.length), ", but the file holds ", held, " from position ",
                 std::to_string(position), " on"},
                {"the ", held, " that are there, all that players load"});
    }
    if (entry.address + static_cast<std::int64_t>(data.size()) > kAddressSpaceSize) {
      const auto fit = static_cast<std::size_t>(kAddressSpaceSize - entry.address);
      Unsayable(song_lines_, where(), "length",
                {"the ", Bytes(static_cast<std::int64_t>(data.size())), " loaded at ",
                 HexAddress(entry.address), " run past address #FFFF"},
                {"the first ", Bytes(static_cast<std::int64_t>(fit)),
                 ", which fit below it, as libgme loads them"});
      data = data.substr(0, fit);
    }
    const std::pair<std::int64_t, std::size_t> key(position, data.size());
    // try_emplace makes no node for data already known, as blocks of shared lists mostly are.
    const auto [known, added] = block_files_.try_emplace(key, plan_.blockFiles.size());
    if (added) {
      char name[48];
      std::snprintf(name, sizeof name, "song%02d-block%d-%04X.bin", song, number,
                    static_cast<unsigned>(entry.address));
      plan_.blockFiles.push_back({name, data});
    }
    return known->second;
  }

  void SaySongCount() {
    const int declared = file_.header.lastSong + 1;
    const auto found = static_cast<int>(file_.songs.size());
    if (found == declared) return;
    std::string why = "the header gives " + std::to_string(declared) + ", but the song table ";
    if (file_.songTablePosition) {
      why += "holds " + std::to_string(found) + " before the end of the file";
    } else {
      why += "is missing: ";
      AppendPointerFault(why, kFieldOffset<&ModuleHeader::songsPtr>, file_.header.songsPtr,
                         kRecordSize<SongEntry>, size_);
    }
    Unsayable(file_lines_, "file", "songs", {why},
              {found == 0   ? std::string("no song")
               : found == 1 ? std::string("the 1 song there is")
                            : "the " + std::to_string(found) + " songs there are"});
  }

  void SayFirstSong() {
    const int first = file_.header.firstSong;
    const int declared = file_.header.lastSong + 1;
    for (std::size_t i = 0; i < songs_.size(); ++i) {
      if (songs_[i].number == first) {
        first_song_ = static_cast<unsigned>(i);
        return;
      }
    }
    if (songs_.empty()) return;
    const std::string why = first >= declared ? std::to_string(first) + ", but the file has " +
                                                    std::to_string(declared) +
                                                    (declared == 1 ? " song" : " songs")
                                              : std::to_string(first) + ", a song that is left out";
    Unsayable(file_lines_, "file", "firstsong", {why}, {"0, the first song written"});
  }

  // A zero byte inside a text of a script (the language keeps it) ends that text for every
  // reader: kestrune writes "a<NUL>b" as a, 0, b, 0, which reads as the text "a" and two bytes
  // that nothing points to. Where a text stands before exactly such bytes, it is said with them
  // (its tail), so that kestrune writes the same bytes again; players show the same text either
  // way, as they stop at its first zero byte. The tail must be bytes that nothing else uses, from
  // the text's terminator (which no other text shares) up to the next text, ending with a zero
  // byte, and the text with it one that a script can hold: no CR, no byte 26, no blank at either
  // end. After the last text the tail is taken from the gap where kestrune puts the ripper text,
  // and only where that gap cannot be said as the ripper whole or the text cannot be said alone:
  // up to a zero byte after which the rest is the ripper as it is, or nothing, so that no byte of
  // the gap is left out. Bytes that no tail takes stay what they were: unreferenced, or the
  // ripper text.
  void FindTextTails() {
    std::vector<ByteRange> used = RegionRanges();
    for (const AySong& song : file_.songs) {
      for (const AyBlock& block : song.blocks) {
        if (const std::optional<ByteRange> data = UnsignedData(block)) used.push_back(*data);
      }
    }
    const std::vector<ByteRange> runs = UncoveredRuns(size_, std::move(used));
    // Where the file's texts begin, and where each of them ends: (end, position), once for texts
    // at one position.
    std::vector<const AyText*> texts = {&file_.author, &file_.misc};
    texts.reserve(2 + file_.songs.size());
    for (const AySong& song : file_.songs) texts.push_back(&song.name);
    std::vector<std::int64_t> starts;
    std::vector<std::pair<std::int64_t, std::int64_t>> ending;
    starts.reserve(texts.size());
    ending.reserve(texts.size());
    for (const AyText* text : texts) {
      if (!text->present || !text->terminated) continue;
      starts.push_back(text->position);
      ending.emplace_back(TextEnd(*text), text->position);
    }
    std::sort(starts.begin(), starts.end());
    std::sort(ending.begin(), ending.end());
    ending.erase(std::unique(ending.begin(), ending.end()), ending.end());
    const auto texts_ending_at = [&](std::int64_t end) {
      const auto first =
          std::lower_bound(ending.begin(), ending.end(), end,
                           [](const auto& text, std::int64_t at) { return text.first < at; });
      const auto last =
          std::upper_bound(first, ending.end(), end,
                           [](std::int64_t at, const auto& text) { return at < text.first; });
      return last - first;
    };
    for (const AyText* text : texts) {
      if (!text->present || !text->terminated || tails_.count(text->position) != 0) continue;
      if (texts_ending_at(TextEnd(*text)) != 1) continue;  // its terminator ends another text
      if (const std::optional<TextTail> tail = TailOf(*text, runs, starts)) {
        tails_.emplace(text->position, *tail);
      }
    }
  }

  // The text and the tail after it, and how much of the ripper gap the tail takes.
  struct TextTail {
    std::string_view bytes;
    std::size_t ripperTaken = 0;
  };

  static std::int64_t TextEnd(const AyText& text) {
    return text.position + static_cast<std::int64_t>(text.bytes.size()) + 1;
  }

  // Whether `gap` can be said as the ripper text just as it is.
  static bool IsWholeRipper(std::string_view gap) {
    return !gap.empty() && TrimBlanks(gap).size() == gap.size() && !FindTextFaults(gap).any();
  }

  // The tail of `text`, as FindTextTails takes it, among the unreferenced `runs` of the file and
  // the `starts` of its texts.
  std::optional<TextTail> TailOf(const AyText& text, const std::vector<ByteRange>& runs,
                                 const std::vector<std::int64_t>& starts) const {
    const std::int64_t end = TextEnd(text);
    const auto run =
        std::lower_bound(runs.begin(), runs.end(), end,
                         [](const ByteRange& range, std::int64_t at) { return range.begin < at; });
    if (run == runs.end() || run->begin != end) return std::nullopt;
    // The text up to `stop`, when a script can hold it.
    const auto with = [&](std::int64_t stop) -> std::optional<std::string_view> {
      const std::string_view bytes = file_.bytes.substr(
          static_cast<std::size_t>(text.position), static_cast<std::size_t>(stop - text.position));
      if (FindTextFaults(bytes).any()) return std::nullopt;
      return bytes;
    };
    const std::string_view gap = file_.ripper;
    if (end == file_.ripperPosition &&
        run->end >= file_.ripperPosition + static_cast<std::int64_t>(gap.size())) {
      // The gap said as the ripper whole leaves nothing out, unless the text needs a tail (it
      // ends with a blank, which a script trims from a value but keeps inside).
      if (IsWholeRipper(gap) && !FindTextFaults(text.bytes).any()) return std::nullopt;
      for (std::size_t zero = gap.find('\0'); zero != std::string_view::npos;
           zero = gap.find('\0', zero + 1)) {
        const std::string_view rest = gap.substr(zero + 1);
        if (!rest.empty() && !IsWholeRipper(rest)) continue;
        if (const std::optional<std::string_view> bytes =
                with(end + static_cast<std::int64_t>(zero))) {
          return TextTail{*bytes, zero + 1};
        }
      }
      return std::nullopt;
    }
    if (!std::binary_search(starts.begin(), starts.end(), run->end)) return std::nullopt;
    if (file_.bytes[static_cast<std::size_t>(run->end - 1)] != '\0') return std::nullopt;
    const std::optional<std::string_view> bytes = with(run->end - 1);
    if (!bytes) return std::nullopt;
    return TextTail{*bytes, 0};
  }

  void SayRipper() {
    // Without the part that the last text took as its tail.
    const std::string_view gap = file_.ripper.substr(std::min(ripper_taken_, file_.ripper.size()));
    if (gap.empty()) return;
    const std::string_view core = TrimBlanks(gap);
    if (core.empty() || FindTextFaults(core).any()) return;
    ripper_ = core;
    const std::int64_t begin =
        file_.ripperPosition + static_cast<std::int64_t>(core.data() - file_.ripper.data());
    extra_used_.push_back({begin, begin + static_cast<std::int64_t>(core.size())});
  }

  // The bytes of every part of the file the reader read.
  std::vector<ByteRange> RegionRanges() const {
    std::vector<ByteRange> ranges;
    ranges.reserve(file_.regions.size());
    for (const AyRegion& region : file_.regions) ranges.push_back(region.bytes);
    return ranges;
  }

  void FindUnreferenced() {
    std::vector<ByteRange> used = RegionRanges();
    used.insert(used.end(), extra_used_.begin(), extra_used_.end());
    for (const ByteRange& run : UncoveredRuns(size_, std::move(used))) {
      plan_.unreferenced.push_back(
          "file: " + Bytes(run.size()) + " at position " + std::to_string(run.begin) + " (" +
          HexAddress(static_cast<unsigned>(run.begin)) + ") that nothing points to " +
          (run.size() == 1 ? "is" : "are") + " left out");
    }
  }

  // Before which song (an index into songs_, or songs_.size() for after the last) the line of a
  // global text at `position` stands, so that kestrune, which lays the texts out in the order the
  // script first names them, puts it where the file has it: after every other text that comes
  // first in the file. `others` are the texts said by global lines, which do not count.
  std::size_t SongAfterText(const SaidText& text, const std::vector<std::string>& others) const {
    std::size_t after = 0;
    std::vector<std::string_view> named;
    for (std::size_t i = 0; i < songs_.size(); ++i) {
      const SaidText& name = songs_[i].name;
      if (name.value.empty()) continue;
      if (std::find(others.begin(), others.end(), name.value) != others.end()) continue;
      if (std::find(named.begin(), named.end(), name.value) != named.end()) continue;
      named.push_back(name.value);
      if (name.position < text.position) after = i + 1;
    }
    return after;
  }

  // The texts that kestrune writes, each once, in the order the file holds them.
  std::vector<std::string_view> TextsInFileOrder() const {
    std::vector<const SaidText*> texts = {&author_, &misc_};
    for (const SaidSong& song : songs_) texts.push_back(&song.name);
    std::stable_sort(texts.begin(), texts.end(), [](const SaidText* a, const SaidText* b) {
      return a->position < b->position;
    });
    std::vector<std::string_view> order;
    for (const SaidText* text : texts) {
      if (text->value.empty()) continue;
      if (std::find(order.begin(), order.end(), text->value) == order.end()) {
        order.push_back(text->value);
      }
    }
    return order;
  }

  void WriteScript() {
    std::string& script = plan_.script;
    // Room for the lines of a song and two of each block, which most fill no further.
    std::size_t entries = 0;
    for (const SaidSong& song : songs_) entries += song.blocks.size();
    script.reserve(512 + 256 * songs_.size() + 64 * entries);
    // Where the first text line stands, and the texts in the order the lines first name them,
    // which is the order kestrune lays them out in.
    std::size_t first_text_at = std::string::npos;
    std::string_view first_text_key;
    std::vector<std::string_view> named;
    const auto line = [&](std::string_view key, std::string_view value) {
      if (key == "author" || key == "misc" || key == "name") {
        if (first_text_at == std::string::npos) {
          first_text_at = script.size();
          first_text_key = key;
        }
        if (std::find(named.begin(), named.end(), value) == named.end()) named.push_back(value);
      }
      script.append(key).append(" = ").append(value).append(kLineEnd);
    };
    // The author and misc lines, each with the song it stands before.
    struct GlobalText {
      std::string_view key;
      const SaidText* text;
      std::size_t before;
    };
    std::vector<GlobalText> texts;
    const std::vector<std::string> others = {author_.value, misc_.value};
    if (!author_.value.empty()) texts.push_back({"author", &author_, 0});
    if (!misc_.value.empty()) texts.push_back({"misc", &misc_, 0});
    for (GlobalText& text : texts) text.before = SongAfterText(*text.text, others);
    std::stable_sort(texts.begin(), texts.end(), [](const GlobalText& a, const GlobalText& b) {
      return a.before != b.before ? a.before < b.before : a.text->position < b.text->position;
    });
    auto next_text = texts.begin();
    const auto texts_before = [&](std::size_t song) {
      for (; next_text != texts.end() && next_text->before == song; ++next_text) {
        line(next_text->key, next_text->text->value);
      }
    };

    texts_before(0);
    if (!ripper_.empty()) line("ripper", ripper_);
    line("firstsong", DecimalValue(first_song_));
    line("fileversion", DecimalValue(file_.header.fileVersion));
    line("playerversion", DecimalValue(file_.header.playerVersion));
    for (std::size_t i = 0; i < songs_.size(); ++i) {
      if (i > 0) texts_before(i);
      const SaidSong& song = songs_[i];
      script.append(kLineEnd).append("newsong").append(kLineEnd);
      if (!song.name.value.empty()) line("name", song.name.value);
      line("songlength", TimeValue(song.data.songLength));
      line("fadelength", TimeValue(song.data.fadeLength));
      line("hireg", DecimalValue(song.data.hiReg));
      line("loreg", DecimalValue(song.data.loReg));
      line("stack", HexAddress(song.points.stack));
      line("init", HexAddress(song.points.init));
      line("interrupt", HexAddress(song.points.interrupt));
      for (const auto& [block_file, address] : song.blocks) {
        line("codename", plan_.blockFiles[block_file].name);
        line("codeaddress", HexAddress(address));
      }
    }
    if (next_text != texts.end()) {
      script.append(kLineEnd);
      texts_before(songs_.size());
    }
    // Where moving the lines cannot give the file's order (a song's name before an earlier
    // song's, or a global text between two names that the order of the songs fixes), lines of
    // the first text's keyword name every text first, in the file's order; the first text's own
    // line, which follows them, overrides them, as the last line of a keyword wins.
    const std::vector<std::string_view> order = TextsInFileOrder();
    if (named != order && first_text_at != std::string::npos) {
      std::string early;
      for (const std::string_view text : order) {
        early.append(first_text_key).append(" = ").append(text).append(kLineEnd);
      }
      script.insert(first_text_at, early);
    }
  }

  const AyFile& file_;
  const TextTails tails_said_;
  const std::int64_t size_;
  std::vector<bool> lists_cut_;  // by song: the reader stopped following its list
  UnpackPlan plan_;
  std::vector<UnsayableField> file_lines_;  // the file's own fields, reported first
  std::vector<UnsayableField> song_lines_;
  SaidText author_;
  SaidText misc_;
  std::string ripper_;
  unsigned first_song_ = 0;
  std::vector<SaidSong> songs_;
  std::map<std::pair<std::int64_t, std::size_t>, std::size_t> block_files_;  // data → block file
  std::vector<ByteRange> extra_used_;       // bytes the said description uses beyond the reader's
  std::map<std::int64_t, TextTail> tails_;  // by the position of the text
  std::set<std::int64_t> used_tails_;       // those of texts that are said
  std::size_t ripper_taken_ = 0;            // bytes of the ripper gap said as the last text's tail
  std::string missing_;                     // see Missing
};

}  // namespace

UnsayableField::UnsayableField(std::string_view where, std::string_view field, Pieces why,
                               Pieces substitute) {
  std::size_t size =
      where.size() + kWhereEnd.size() + field.size() + kFieldEnd.size() + kWhyEnd.size();
  for (const std::string_view piece : why) size += piece.size();
  for (const std::string_view piece : substitute) size += piece.size();
  line_.reserve(size);
  line_.append(where).append(kWhereEnd);
  where_size_ = where.size();
  field_at_ = line_.size();
  line_.append(field).append(kFieldEnd);
  why_at_ = line_.size();
  for (const std::string_view piece : why) line_.append(piece);
  line_.append(kWhyEnd);
  substitute_at_ = line_.size();
  for (const std::string_view piece : substitute) line_.append(piece);
}

UnpackPlan PlanUnpack(const AyReadResult& read, TextTails tails) {
  return Planner(read, tails).Run();
}

}  // namespace kestrune
