#include "format/ay_reader.h"

#include <algorithm>
#include <utility>

namespace kestrune {
namespace {

using Subject = FindingSubject;

class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}

  AyReadResult Read() {
    if (bytes_.size() < kRecordSize<ModuleHeader>) {
      Report(ReadFindingCode::kTruncatedHeader, 0, ReadFinding::kNone, Subject::kHeader);
      return std::move(result_);
    }
    if (!std::equal(kFileTag.begin(), kFileTag.end(), bytes_.begin())) {
      Report(ReadFindingCode::kBadTag, 0, ReadFinding::kNone, Subject::kFileTag);
      return std::move(result_);
    }
    AyFile file;
    file.bytes = bytes_;
    file.header = DecodeRecord<ModuleHeader>(bytes_.data());
    AddRegion(AyRegionKind::kRecord, 0, kRecordSize<ModuleHeader>, ReadFinding::kNone);
    file.author = ReadText(kFieldOffset<&ModuleHeader::authorPtr>, file.header.authorPtr,
                           ReadFinding::kNone, Subject::kAuthor, Subject::kAuthorPointer);
    file.misc = ReadText(kFieldOffset<&ModuleHeader::miscPtr>, file.header.miscPtr,
                         ReadFinding::kNone, Subject::kMisc, Subject::kMiscPointer);
    ReadSongs(file);
    file.regions = std::move(regions_);
    FindRipperGap(file);
    result_.file = std::move(file);
    return std::move(result_);
  }

 private:
  std::int64_t size() const { return static_cast<std::int64_t>(bytes_.size()); }

  void AddRegion(AyRegionKind kind, std::int64_t at, std::int64_t length, int song,
                 int block = ReadFinding::kNone) {
    regions_.push_back(AyRegion{kind, ByteRange{at, at + length}, song, block});
  }

  // Out of line: findings are rare, and g++ 12 at -O3 takes the first one, inlined into the
  // reading of the header's texts, for a write past an empty vector's end.
  [[gnu::noinline]] void Report(ReadFindingCode code, std::int64_t position, int song,
                                Subject subject, int block = ReadFinding::kNone) {
    result_.findings.push_back(ReadFinding{code, position, song, block, subject});
  }

  // The target of the pointer `value` stored at `field`, when `size` bytes from it lie in the
  // file. Reports a zero pointer, a negative one and one whose target lies outside.
  // `what` names the target, `pointer` the pointer to it.
  std::optional<std::int64_t> Follow(std::int64_t field, std::uint16_t value, std::int64_t size,
                                     int song, Subject what, Subject pointer) {
    if (value == 0) {
      Report(ReadFindingCode::kNullPointer, field, song, pointer);
      return std::nullopt;
    }
    if (value & 0x8000) Report(ReadFindingCode::kNegativePointer, field, song, pointer);
    const std::int64_t target = ResolvePointer(field, value);
    if (target < 0 || target >= this->size()) {
      Report(ReadFindingCode::kPointerOutsideFile, field, song, pointer);
      return std::nullopt;
    }
    if (target + size > this->size()) {
      Report(ReadFindingCode::kRecordPastEnd, target, song, what);
      return std::nullopt;
    }
    if (size > 1 && target % 2 != 0) Report(ReadFindingCode::kOddPosition, target, song, what);
    return target;
  }

  AyText ReadText(std::int64_t field, std::uint16_t value, int song, Subject what,
                  Subject pointer) {
    AyText text;
    const std::optional<std::int64_t> at = Follow(field, value, 1, song, what, pointer);
    if (!at) return text;
    text.present = true;
    text.position = *at;
    const std::string_view rest = bytes_.substr(static_cast<std::size_t>(*at));
    const std::size_t end = rest.find('\0');
    text.terminated = end != std::string_view::npos;
    text.bytes = rest.substr(0, end);
    if (!text.terminated) Report(ReadFindingCode::kUnterminatedText, *at, song, what);
    AddRegion(AyRegionKind::kText, *at,
              static_cast<std::int64_t>(text.bytes.size()) + (text.terminated ? 1 : 0), song);
    return text;
  }

  template <typename Record>
  std::optional<std::int64_t> ReadRecord(std::int64_t field, std::uint16_t value, int song,
                                         Subject what, Subject pointer, Record* record) {
    const std::optional<std::int64_t> at =
        Follow(field, value, static_cast<std::int64_t>(kRecordSize<Record>), song, what, pointer);
    if (!at) return at;
    *record = DecodeRecord<Record>(bytes_.data() + *at);
    AddRegion(AyRegionKind::kRecord, *at, kRecordSize<Record>, song);
    return at;
  }

  void ReadSongs(AyFile& file) {
    const int count = file.header.lastSong + 1;
    if (file.header.firstSong >= count) {
      Report(ReadFindingCode::kFirstSongOutOfRange, kFieldOffset<&ModuleHeader::firstSong>,
             ReadFinding::kNone, Subject::kFirstSong);
    }
    const std::int64_t songs_field = kFieldOffset<&ModuleHeader::songsPtr>;
    file.songTablePosition =
        Follow(songs_field, file.header.songsPtr, kRecordSize<SongEntry>, ReadFinding::kNone,
               Subject::kSongTable, Subject::kSongTablePointer);
    if (!file.songTablePosition) return;
    const std::int64_t table = *file.songTablePosition;
    const std::int64_t fit = (size() - table) / static_cast<std::int64_t>(kRecordSize<SongEntry>);
    if (fit < count) {
      Report(ReadFindingCode::kSongCountOutOfRange, table, ReadFinding::kNone, Subject::kSongTable);
    }
    const int songs = static_cast<int>(std::min<std::int64_t>(count, fit));
    AddRegion(AyRegionKind::kRecord, table,
              static_cast<std::int64_t>(kRecordSize<SongEntry>) * songs, ReadFinding::kNone);
    file.songs.reserve(static_cast<std::size_t>(songs));
    MakeRoom(regions_, 4 * static_cast<std::size_t>(songs));  // name, data, points, block list
    for (int i = 0; i < songs; ++i) file.songs.push_back(ReadSong(table, i));
  }

  AySong ReadSong(std::int64_t table, int i) {
    AySong song;
    song.entryPosition = table + static_cast<std::int64_t>(kRecordSize<SongEntry>) * i;
    song.entry = DecodeRecord<SongEntry>(bytes_.data() + song.entryPosition);
    song.name = ReadText(song.entryPosition + kFieldOffset<&SongEntry::namePtr>, song.entry.namePtr,
                         i, Subject::kName, Subject::kNamePointer);
    song.dataPosition =
        ReadRecord(song.entryPosition + kFieldOffset<&SongEntry::dataPtr>, song.entry.dataPtr, i,
                   Subject::kSongData, Subject::kSongDataPointer, &song.data);
    if (!song.dataPosition) return song;
    const std::int64_t data = *song.dataPosition;
    song.pointsPosition = ReadRecord(data + kFieldOffset<&SongData::pointsPtr>, song.data.pointsPtr,
                                     i, Subject::kPoints, Subject::kPointsPointer, &song.points);
    song.blockListPosition =
        Follow(data + kFieldOffset<&SongData::addressesPtr>, song.data.addressesPtr, 2, i,
               Subject::kBlockList, Subject::kBlockListPointer);
    if (!song.blockListPosition) return song;
    // Its region comes before its blocks' data; its end is known once the list is read.
    const std::size_t list = regions_.size();
    AddRegion(AyRegionKind::kBlockList, *song.blockListPosition, 0, i);
    ReadBlockList(*song.blockListPosition, i, song);
    regions_[list].bytes.end =
        *song.blockListPosition +
        static_cast<std::int64_t>(kRecordSize<BlockEntry> * song.blocks.size() +
                                  (song.blockListTerminated ? kBlockListEndSize : 0));
    return song;
  }

  // How many entries the list at `at` holds that are followed, as ReadBlockList counts them.
  std::size_t CountEntries(std::int64_t at) const {
    constexpr auto kEntrySize = static_cast<std::int64_t>(kRecordSize<BlockEntry>);
    std::size_t count = 0;
    for (; entries_followed_ + count < kMaxBlockEntries && at + kEntrySize <= size() &&
           DecodeBigEndian16(bytes_.data() + at) != 0;
         at += kEntrySize) {
      ++count;
    }
    return count;
  }

  // Room for `more` elements, grown at least twofold, so that lists read one after another
  // cost no more than one long list.
  template <typename T>
  static void MakeRoom(std::vector<T>& items, std::size_t more) {
    if (items.capacity() - items.size() >= more) return;
    items.reserve(std::max(items.size() + more, 2 * items.capacity()));
  }

  // The entries from `at` on up to the zero address word.
  void ReadBlockList(std::int64_t at, int song_index, AySong& song) {
    constexpr auto kEntrySize = static_cast<std::int64_t>(kRecordSize<BlockEntry>);
    const std::size_t entries = CountEntries(at);
    song.blocks.reserve(entries);
    MakeRoom(regions_, entries);          // a data region for each block, at most
    MakeRoom(result_.findings, entries);  // a finding for each, which damaged lists come near
    for (;; at += kEntrySize) {
      if (at + 2 > size()) break;
      if (DecodeBigEndian16(bytes_.data() + at) == 0) {
        song.blockListTerminated = true;
        return;
      }
      if (at + kEntrySize > size()) break;
      if (entries_followed_ == kMaxBlockEntries) {
        Report(ReadFindingCode::kTooManyBlocks, at, song_index, Subject::kBlockList);
        return;
      }
      ++entries_followed_;
      song.blocks.push_back(ReadBlock(at, song_index, static_cast<int>(song.blocks.size())));
    }
    Report(ReadFindingCode::kUnterminatedBlockList, *song.blockListPosition, song_index,
           Subject::kBlockList);
  }

  AyBlock ReadBlock(std::int64_t at, int song_index, int number) {
    AyBlock block;
    block.entryPosition = at;
    block.entry = DecodeRecord<BlockEntry>(bytes_.data() + at);
    const std::int64_t field = at + kFieldOffset<&BlockEntry::offset>;
    block.dataPosition = ResolvePointer(field, block.entry.offset);
    constexpr Subject kPointer = Subject::kBlockDataPointer;
    if (block.entry.offset == 0) {
      Report(ReadFindingCode::kNullPointer, field, song_index, kPointer, number);
    } else if (block.entry.offset & 0x8000) {
      Report(ReadFindingCode::kNegativePointer, field, song_index, kPointer, number);
    }
    // A block of no bytes may point at the end of the file: there is nothing to read there.
    if (block.dataPosition < 0 || block.dataPosition > size() ||
        (block.dataPosition == size() && block.entry.length > 0)) {
      Report(ReadFindingCode::kPointerOutsideFile, field, song_index, kPointer, number);
      // Nothing to load: the block has its empty data wherever it points.
      if (block.entry.length == 0) {
        AddRegion(AyRegionKind::kBlockData, block.dataPosition, 0, song_index, number);
      }
      return block;
    }
    const std::int64_t available = size() - block.dataPosition;
    if (block.entry.length > available) {
      Report(ReadFindingCode::kBlockPastEnd, block.dataPosition, song_index, Subject::kBlockData,
             number);
    }
    block.data = bytes_.substr(static_cast<std::size_t>(block.dataPosition),
                               std::min<std::int64_t>(block.entry.length, available));
    AddRegion(AyRegionKind::kBlockData, block.dataPosition,
              static_cast<std::int64_t>(block.data.size()), song_index, number);
    return block;
  }

  // Where Kestrune's layout puts the ripper text: after the texts, before the block data.
  static void FindRipperGap(AyFile& file) {
    std::int64_t data_start = -1;
    for (const AyRegion& region : file.regions) {
      if (region.kind != AyRegionKind::kBlockData) continue;
      if (data_start < 0 || region.bytes.begin < data_start) data_start = region.bytes.begin;
    }
    if (data_start < 0) return;
    // The end of every other region that begins before the data, and whether a text ends there.
    // A text that no zero byte ends runs to the end of the file; it is no text before the gap.
    std::int64_t end = 0;
    bool text_last = false;
    for (const AyRegion& region : file.regions) {
      const ByteRange& bytes = region.bytes;
      if (region.kind == AyRegionKind::kBlockData || bytes.begin < 0 || bytes.begin >= data_start) {
        continue;
      }
      const bool is_text = region.kind == AyRegionKind::kText;
      if (is_text && file.bytes[static_cast<std::size_t>(bytes.end - 1)] != '\0') continue;
      if (bytes.end > end || (bytes.end == end && is_text)) {
        end = bytes.end;
        text_last = is_text;
      }
    }
    if (!text_last || end >= data_start) return;
    file.ripperPosition = end;
    file.ripper = file.bytes.substr(static_cast<std::size_t>(end),
                                    static_cast<std::size_t>(data_start - end));
  }

  std::string_view bytes_;
  AyReadResult result_;
  std::vector<AyRegion> regions_;
  // Counts over all songs of the file, so many songs that share one long list cannot multiply the
  // work.
  std::size_t entries_followed_ = 0;
};

}  // namespace

AyReadResult ReadAyFile(std::string_view bytes) { return Reader(bytes).Read(); }

}  // namespace kestrune
