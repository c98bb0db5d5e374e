#include "check/inspect/inspection.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "check/inspect/overlapping_ranges.h"

namespace kestrune::check {
namespace {

static_assert(kListedOverlaps == InspectedBlock::kListedShares);

// The bytes of memory of the players' start-up code: the driver loop that libgme writes at #0000
// after loading the blocks, and the interrupt vector #0038, where it writes an EI before the RET
// that memory was filled with.
constexpr std::array<ByteRange, 2> kPlayerStub = {{{0x0000, 0x000E}, {0x0038, 0x003A}}};

// What a pointer leads to, where the rows of its findings differ by that.
enum class PointerTarget : std::uint8_t { kNotAPointer, kText, kRecord, kSongTable, kBlockData };

PointerTarget TargetOf(FindingSubject subject) {
  switch (subject) {
    case FindingSubject::kAuthorPointer:
    case FindingSubject::kMiscPointer:
    case FindingSubject::kNamePointer:
      return PointerTarget::kText;
    case FindingSubject::kSongDataPointer:
    case FindingSubject::kPointsPointer:
    case FindingSubject::kBlockListPointer:
      return PointerTarget::kRecord;
    case FindingSubject::kSongTablePointer:
      return PointerTarget::kSongTable;
    case FindingSubject::kBlockDataPointer:
      return PointerTarget::kBlockData;
    case FindingSubject::kNone:
    case FindingSubject::kHeader:
    case FindingSubject::kFileTag:
    case FindingSubject::kFirstSong:
    case FindingSubject::kAuthor:
    case FindingSubject::kMisc:
    case FindingSubject::kSongTable:
    case FindingSubject::kName:
    case FindingSubject::kSongData:
    case FindingSubject::kPoints:
    case FindingSubject::kBlockList:
    case FindingSubject::kBlockData:
      break;
  }
  return PointerTarget::kNotAPointer;
}

// The findings the inspection is expected to add to the reader's for the file, a song and a
// block: the most for the file, fewer than the most (6 and 4) for songs and blocks, which seldom
// have every fault at once.
constexpr std::size_t kFileFindings = 6;
constexpr std::size_t kSongFindings = 1;
constexpr std::size_t kBlockFindings = 2;

class Inspector {
 public:
  explicit Inspector(Inspection& inspection) : in_(inspection) {}

  void Run() {
    const std::int64_t size = static_cast<std::int64_t>(in_.bytes.size());
    // Room for the findings expected at once: a file of 2 KiB can list 8,192 blocks and have
    // tens of thousands of findings, which growing the vector copied over and over. Room for the
    // most there can be was 100 KiB for a small file that lists 256 songs and has a few
    // findings, touched afresh under the sanitizers for each file.
    std::size_t blocks = 0;
    if (in_.read.file) {
      for (const AySong& song : in_.read.file->songs) blocks += song.blocks.size();
    }
    in_.findings.reserve(in_.read.findings.size() + kFileFindings +
                         kSongFindings * (in_.read.file ? in_.read.file->songs.size() : 0) +
                         kBlockFindings * blocks);
    // The findings are made in their order: file-wide ones first, then each song's, each in the
    // order found. Sorted afterwards, tens of thousands of them were moved about for a heavy
    // file, which was a tenth of its inspection.
    GroupReadFindings();
    TakeReadFindings(Finding::kNone);
    if (size < kZxTuneMinimumFileSize) Add(FindingKind::kTooSmall, 0);
    if (!in_.read.file) {
      TakeReadFindings(std::numeric_limits<int>::max());
      return;
    }
    const AyFile& file = *in_.read.file;
    if (file.header.fileVersion > kHighestKnownFileVersion) {
      Add(FindingKind::kUnknownFileVersion, kFieldOffset<&ModuleHeader::fileVersion>);
    }
    if (file.header.playerVersion > kHighestKnownPlayerVersion) {
      Add(FindingKind::kUnknownPlayerVersion, kFieldOffset<&ModuleHeader::playerVersion>);
    }
    CheckText(file.author, Finding::kNone, FindingSubject::kAuthor);
    CheckText(file.misc, Finding::kNone, FindingSubject::kMisc);
    in_.songs.resize(file.songs.size());
    for (std::size_t i = 0; i < file.songs.size(); ++i) {
      in_.songs[i].blocks.resize(file.songs[i].blocks.size());
    }
    MeasureLoads();
    // A song's finding, found from all of them: the last of that song's.
    const std::optional<Finding> beyond_zx_tune = DataBeyondZxTune();
    for (std::size_t i = 0; i < file.songs.size(); ++i) {
      const int song = static_cast<int>(i);
      const std::size_t song_start = in_.findings.size();
      TakeReadFindings(song);
      InspectSong(song, song_start);
      if (beyond_zx_tune && beyond_zx_tune->song == song) in_.findings.push_back(*beyond_zx_tune);
    }
    TakeReadFindings(std::numeric_limits<int>::max());  // of songs the file does not hold
    FindSharedData();
    FindBlockingFindings();
  }

 private:
  Finding& Add(FindingKind kind, std::int64_t position, int song = Finding::kNone,
               int block = Finding::kNone, FindingSubject subject = FindingSubject::kNone) {
    Finding finding;
    finding.kind = kind;
    finding.position = position;
    finding.song = song;
    finding.block = block;
    finding.subject = subject;
    in_.findings.push_back(std::move(finding));
    return in_.findings.back();
  }

  // The reader's findings in song order, each song's in the order found: a counting sort of
  // their song numbers, taken from by TakeReadFindings.
  void GroupReadFindings() {
    const std::vector<ReadFinding>& read = in_.read.findings;
    read_order_.resize(read.size());
    next_read_ = 0;
    if (read.empty()) return;
    const auto [lowest, highest] = std::minmax_element(
        read.begin(), read.end(),
        [](const ReadFinding& a, const ReadFinding& b) { return a.song < b.song; });
    const int first = lowest->song;
    std::vector<std::size_t> starts(static_cast<std::size_t>(highest->song - first) + 2, 0);
    for (const ReadFinding& finding : read) {
      ++starts[static_cast<std::size_t>(finding.song - first) + 1];
    }
    for (std::size_t k = 1; k < starts.size(); ++k) starts[k] += starts[k - 1];
    for (std::size_t k = 0; k < read.size(); ++k) {
      read_order_[starts[static_cast<std::size_t>(read[k].song - first)]++] =
          static_cast<std::uint32_t>(k);
    }
  }

  // Adds the reader's findings not taken yet of the songs up to `last_song`, as the check's.
  void TakeReadFindings(int last_song) {
    const std::vector<ReadFinding>& findings = in_.read.findings;
    while (next_read_ < read_order_.size() && findings[read_order_[next_read_]].song <= last_song) {
      const ReadFinding& read = findings[read_order_[next_read_++]];
      Finding finding;
      finding.kind = KindOfReadFinding(read);
      if (!JudgedWithTheBlock(read, finding)) continue;
      finding.position = read.position;
      finding.song = read.song;
      finding.block = read.block;
      finding.subject = read.subject;
      in_.findings.push_back(std::move(finding));
    }
  }

  // A block data pointer's finding as the block's length makes it: libgme reads nothing through
  // the pointer of a block of no bytes, a block whose data start right at the end of the file
  // has none of its bytes there, and a block is cut at #FFFF before its data are read. Changes
  // `finding` or, for a finding the block length makes void, returns false.
  bool JudgedWithTheBlock(const ReadFinding& read, Finding& finding) const {
    if (read.block < 0 || read.song < 0 || !in_.read.file) return true;
    const std::vector<AySong>& songs = in_.read.file->songs;
    if (static_cast<std::size_t>(read.song) >= songs.size()) return true;
    const std::vector<AyBlock>& blocks = songs[static_cast<std::size_t>(read.song)].blocks;
    if (static_cast<std::size_t>(read.block) >= blocks.size()) return true;
    const AyBlock& block = blocks[static_cast<std::size_t>(read.block)];
    const std::int64_t size = static_cast<std::int64_t>(in_.bytes.size());
    switch (finding.kind) {
      case FindingKind::kNullBlockPointer:
        if (block.entry.length == 0) finding.kind = FindingKind::kNullEmptyBlockPointer;
        return true;
      case FindingKind::kBlockPointerOutsideFile:
        if (block.entry.length == 0) {
          finding.kind = FindingKind::kEmptyBlockPointerOutsideFile;
        } else if (block.dataPosition == size) {
          // libgme loads what is there, 0 bytes, and warns as for any block past the end.
          finding.kind = FindingKind::kBlockPastEnd;
          finding.position = block.dataPosition;
          finding.subject = FindingSubject::kBlockData;
        }
        return true;
      case FindingKind::kBlockPastEnd: {
        // Cut at #FFFF first: a block whose cut bytes are all in the file misses none.
        const std::int64_t cut =
            std::min<std::int64_t>(block.entry.length, kAddressSpaceSize - block.entry.address);
        return cut > size - block.dataPosition;
      }
      default:
        return true;
    }
  }

  void CheckText(const AyText& text, int song, FindingSubject subject) {
    if (!text.present) return;
    const bool ascii = std::all_of(text.bytes.begin(), text.bytes.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii) Add(FindingKind::kNonAsciiText, text.position, song, Finding::kNone, subject);
  }

  // The bytes each block loads: its data as the reader found them in the file, cut at address
  // #FFFF. Taken from the blocks rather than the file's regions, so that a file edited after it
  // was read (as a mend does) is measured as it now stands.
  void MeasureLoads() {
    const AyFile& file = *in_.read.file;
    for (std::size_t i = 0; i < file.songs.size(); ++i) {
      const std::vector<AyBlock>& blocks = file.songs[i].blocks;
      for (std::size_t j = 0; j < blocks.size(); ++j) {
        in_.songs[i].blocks[j].loaded =
            std::min<std::int64_t>(static_cast<std::int64_t>(blocks[j].data.size()),
                                   kAddressSpaceSize - blocks[j].entry.address);
      }
    }
  }

  // The findings of song `index` from `song_start` on, the reader's among them.
  void InspectSong(int index, std::size_t song_start) {
    const AySong& song = in_.read.file->songs[static_cast<std::size_t>(index)];
    InspectedSong& inspected = in_.songs[static_cast<std::size_t>(index)];
    CheckText(song.name, index, FindingSubject::kName);
    if (song.dataPosition && song.data.songLength == 0) {
      Add(FindingKind::kZeroLength, *song.dataPosition + kFieldOffset<&SongData::songLength>,
          index);
    }
    if (song.pointsPosition) {
      if (song.points.init == 0) {
        Add(FindingKind::kInitZero, *song.pointsPosition + kFieldOffset<&SongPoints::init>, index);
      }
      if (song.points.interrupt == 0) {
        Add(FindingKind::kInterruptZero,
            *song.pointsPosition + kFieldOffset<&SongPoints::interrupt>, index);
      }
    }
    const std::int64_t size = static_cast<std::int64_t>(in_.bytes.size());
    // libgme reads 8 bytes at the start of a block list, whatever it holds, or refuses the song.
    const bool list_refused =
        song.blockListPosition && size - *song.blockListPosition < kLibgmeBlockListBytes;
    if (list_refused) {
      // libgme reads no entry of it: what it would leave out of an unterminated list is moot.
      in_.findings.erase(
          std::remove_if(
              in_.findings.begin() + static_cast<std::ptrdiff_t>(song_start), in_.findings.end(),
              [&](const Finding& finding) {
                return finding.song == index && finding.kind == FindingKind::kUnterminatedBlockList;
              }),
          in_.findings.end());
      Add(FindingKind::kRecordPastEnd, *song.blockListPosition, index, Finding::kNone,
          FindingSubject::kBlockList);
    } else if (song.blockListPosition && song.blocks.empty() && song.blockListTerminated) {
      Add(FindingKind::kNoBlocks, *song.blockListPosition, index);
    }
    inspected.libgmeBlocks = song.blocks.size();
    bool libgme_stopped = list_refused;  // a refused song loads no block
    for (std::size_t j = 0; j < song.blocks.size(); ++j) {
      const AyBlock& block = song.blocks[j];
      const int number = static_cast<int>(j);
      const std::int64_t address = block.entry.address;
      const std::int64_t length = block.entry.length;
      if (length == 0 && block.dataPosition == size) {
        Add(FindingKind::kEmptyBlockAtEnd, block.entryPosition + kFieldOffset<&BlockEntry::offset>,
            index, number, FindingSubject::kBlockDataPointer);
      }
      if (address + length > kAddressSpaceSize) {
        Add(FindingKind::kBlockPastAddressSpace,
            block.entryPosition + kFieldOffset<&BlockEntry::length>, index, number);
      }
      const ByteRange loaded{address, address + inspected.blocks[j].loaded};
      if (std::any_of(kPlayerStub.begin(), kPlayerStub.end(),
                      [&](const ByteRange& stub) { return loaded.Overlaps(stub); })) {
        Add(FindingKind::kBlockUnderPlayerStub, block.entryPosition, index, number);
      }
      // libgme looks for the next entry only when 8 bytes follow this one.
      const std::int64_t next = block.entryPosition + kRecordSize<BlockEntry>;
      if (!libgme_stopped && size - next < kLibgmeBytesAfterEntry) {
        Add(FindingKind::kMissingFileData, next, index, number);
        libgme_stopped = true;
        inspected.libgmeBlocks = j + 1;
      }
    }
    MapMemory(index);
  }

  // The memory map of song `index`, and its blocks that overlap in memory.
  void MapMemory(int index) {
    const AySong& song = in_.read.file->songs[static_cast<std::size_t>(index)];
    InspectedSong& inspected = in_.songs[static_cast<std::size_t>(index)];
    std::vector<Span>& spans = spans_;
    spans.clear();
    for (std::size_t j = 0; j < song.blocks.size(); ++j) {
      const std::int64_t begin = song.blocks[j].entry.address;
      const std::int64_t loaded = inspected.blocks[j].loaded;
      if (loaded > 0) spans.push_back({{begin, begin + loaded}, static_cast<int>(j)});
    }
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) {
      return a.memory.begin != b.memory.begin ? a.memory.begin < b.memory.begin : a.block < b.block;
    });
    constexpr std::int64_t kCell = kAddressSpaceSize / kMemoryMapCells;
    std::array<std::uint16_t, kMemoryMapCells> covered{};  // bytes loaded, at most kCell
    std::array<bool, kMemoryMapCells> overlap{};
    const auto add_cells = [&](std::int64_t begin, std::int64_t end, bool overlapping) {
      for (std::int64_t cell = begin / kCell; cell * kCell < end; ++cell) {
        const std::int64_t from = std::max(begin, cell * kCell);
        const std::int64_t to = std::min(end, (cell + 1) * kCell);
        if (overlapping) {
          overlap[static_cast<std::size_t>(cell)] = true;
        } else {
          covered[static_cast<std::size_t>(cell)] =
              static_cast<std::uint16_t>(covered[static_cast<std::size_t>(cell)] + (to - from));
        }
      }
    };
    // The union of the spans, and where a span begins before the ones before it have ended.
    std::int64_t union_begin = 0;
    std::int64_t union_end = -1;
    int reaching_block = -1;  // the block whose span reaches furthest so far
    for (const Span& span : spans) {
      if (span.memory.begin < union_end) {
        add_cells(span.memory.begin, std::min(span.memory.end, union_end), true);
        // Reported on the block that comes later in the list, naming the other.
        const int later = std::max(span.block, reaching_block);
        const int earlier = std::min(span.block, reaching_block);
        const AyBlock& block = song.blocks[static_cast<std::size_t>(later)];
        Finding& finding = Add(FindingKind::kOverlappingBlocks, block.entryPosition, index, later);
        // Written in one go: a file can have thousands of these.
        const std::string later_number = std::to_string(later);
        const std::string earlier_number = std::to_string(earlier);
        constexpr std::string_view kBlock = "block ";
        constexpr std::string_view kOverlaps = " overlaps block ";
        finding.detail.reserve(kBlock.size() + later_number.size() + kOverlaps.size() +
                               earlier_number.size());
        finding.detail.append(kBlock).append(later_number).append(kOverlaps).append(earlier_number);
      } else {
        if (union_end > union_begin) add_cells(union_begin, union_end, false);
        union_begin = span.memory.begin;
      }
      if (span.memory.end > union_end) {
        union_end = span.memory.end;
        reaching_block = span.block;
      }
    }
    if (union_end > union_begin) add_cells(union_begin, union_end, false);
    // Only the cells from the lowest span to the farthest end hold bytes: a file can have 256
    // songs of few bytes each.
    inspected.memoryMap.fill(kCellEmpty);
    if (spans.empty()) return;
    const auto first_cell = static_cast<std::size_t>(spans.front().memory.begin / kCell);
    const auto end_cell = static_cast<std::size_t>((union_end + kCell - 1) / kCell);
    for (std::size_t cell = first_cell; cell < end_cell; ++cell) {
      inspected.memoryMap[cell] = overlap[cell]            ? kCellOverlap
                                  : covered[cell] == kCell ? kCellFull
                                  : covered[cell] > 0      ? kCellPartial
                                                           : kCellEmpty;
    }
  }

  // Which blocks' data overlap in the file, the others listed in song and block order: the order
  // of the data regions.
  void FindSharedData() {
    ranges_.clear();
    refs_.clear();
    for (const AyRegion& region : in_.read.file->regions) {
      if (region.kind != AyRegionKind::kBlockData || region.bytes.empty()) continue;
      ranges_.push_back(region.bytes);
      refs_.push_back({region.song, region.block});
    }
    FindOverlappingRanges(ranges_, overlaps_);
    for (std::size_t k = 0; k < refs_.size(); ++k) {
      const RangeOverlaps& overlaps = overlaps_[k];
      InspectedBlock& block = in_.songs[static_cast<std::size_t>(refs_[k].song)]
                                  .blocks[static_cast<std::size_t>(refs_[k].block)];
      block.sharedCount = overlaps.others;
      for (std::size_t n = 0; n < overlaps.listed; ++n) {
        block.sharedWith[n] = refs_[overlaps.first[n]];
      }
    }
  }

  // The data region that ends farthest past what ZXTune reads, the first of them in song and
  // block order, as a finding.
  std::optional<Finding> DataBeyondZxTune() const {
    const AyRegion* found = nullptr;
    for (const AyRegion& region : in_.read.file->regions) {
      if (region.kind != AyRegionKind::kBlockData || region.bytes.empty()) continue;
      if (region.bytes.end > (found != nullptr ? found->bytes.end : kZxTuneDataLimit)) {
        found = &region;
      }
    }
    if (found == nullptr) return std::nullopt;
    Finding finding;
    finding.kind = FindingKind::kTooLargeForZxTune;
    finding.position = found->bytes.begin;
    finding.song = found->song;
    finding.block = found->block;
    finding.subject = FindingSubject::kBlockData;
    finding.detail = "they end at " + std::to_string(found->bytes.end);
    return finding;
  }

  // Whether libgme refuses the whole file ("Missing track data"): it wants the song table the
  // header counts within the file. Its check is of unsigned numbers: where that table would be
  // longer than the whole file, it passes.
  bool LibgmeRefusesTheFile() const {
    const AyFile& file = *in_.read.file;
    const std::int64_t size = static_cast<std::int64_t>(in_.bytes.size());
    const std::int64_t table_bytes =
        (file.header.lastSong + 1) * static_cast<std::int64_t>(kRecordSize<SongEntry>);
    return table_bytes <= size &&
           (!file.songTablePosition || *file.songTablePosition + table_bytes > size);
  }

  void FindBlockingFindings() {
    if (LibgmeRefusesTheFile()) {
      for (std::size_t k = 0; k < in_.findings.size(); ++k) {
        if (in_.findings[k].kind != FindingKind::kSongCountOutOfRange) continue;
        for (InspectedSong& song : in_.songs) song.blockingFinding = static_cast<int>(k);
        break;
      }
    }
    for (std::size_t k = 0; k < in_.findings.size(); ++k) {
      const Finding& finding = in_.findings[k];
      if (finding.song < 0) continue;
      switch (finding.kind) {
        case FindingKind::kRecordPointerOutsideFile:
        case FindingKind::kBlockPointerOutsideFile:
        case FindingKind::kNullRecordPointer:
        case FindingKind::kNullBlockPointer:
        case FindingKind::kRecordPastEnd:
        case FindingKind::kTooManyBlocks:
        case FindingKind::kNoBlocks: {
          int& blocking = in_.songs[static_cast<std::size_t>(finding.song)].blockingFinding;
          // libgme refuses a block list it cannot read 8 bytes of before it looks at a block.
          const bool list_before_blocks =
              finding.kind == FindingKind::kRecordPastEnd && finding.block < 0 && blocking >= 0 &&
              in_.findings[static_cast<std::size_t>(blocking)].block >= 0;
          if (blocking < 0 || list_before_blocks) blocking = static_cast<int>(k);
          break;
        }
        default:
          break;
      }
    }
  }

  // A block's bytes in memory, and the block's number in its song's list.
  struct Span {
    ByteRange memory;
    int block;
  };

  Inspection& in_;
  std::vector<std::uint32_t> read_order_;  // of the reader's findings, by GroupReadFindings
  std::size_t next_read_ = 0;              // the first of them not taken
  std::vector<Span> spans_;                // scratch of MapMemory, kept for the next song
  // Scratch of FindSharedData: each block's data in the file, that block, and what overlaps it.
  std::vector<ByteRange> ranges_;
  std::vector<BlockRef> refs_;
  std::vector<RangeOverlaps> overlaps_;
};

}  // namespace

FindingKind KindOfReadFinding(const ReadFinding& finding) {
  const PointerTarget target = TargetOf(finding.subject);
  const bool text = target == PointerTarget::kText;
  const bool block = target == PointerTarget::kBlockData;
  const bool table = target == PointerTarget::kSongTable;
  switch (finding.code) {
    case ReadFindingCode::kBadTag:
      return FindingKind::kBadTag;
    case ReadFindingCode::kTruncatedHeader:
      return FindingKind::kTruncatedHeader;
    case ReadFindingCode::kPointerOutsideFile:
      return text    ? FindingKind::kTextPointerOutsideFile
             : block ? FindingKind::kBlockPointerOutsideFile
             : table ? FindingKind::kTablePointerOutsideFile
                     : FindingKind::kRecordPointerOutsideFile;
    case ReadFindingCode::kNegativePointer:
      return FindingKind::kNegativePointer;
    case ReadFindingCode::kNullPointer:
      return text    ? FindingKind::kNullTextPointer
             : block ? FindingKind::kNullBlockPointer
             : table ? FindingKind::kNullTablePointer
                     : FindingKind::kNullRecordPointer;
    case ReadFindingCode::kOddPosition:
      return FindingKind::kOddPosition;
    case ReadFindingCode::kUnterminatedText:
      return FindingKind::kUnterminatedText;
    case ReadFindingCode::kRecordPastEnd:
      // A song table cut by the end of the file holds fewer songs than the header counts.
      return finding.subject == FindingSubject::kSongTable ? FindingKind::kSongCountOutOfRange
                                                           : FindingKind::kRecordPastEnd;
    case ReadFindingCode::kSongCountOutOfRange:
      return FindingKind::kSongCountOutOfRange;
    case ReadFindingCode::kFirstSongOutOfRange:
      return FindingKind::kFirstSongOutOfRange;
    case ReadFindingCode::kUnterminatedBlockList:
      return FindingKind::kUnterminatedBlockList;
    case ReadFindingCode::kBlockPastEnd:
      return FindingKind::kBlockPastEnd;
    case ReadFindingCode::kTooManyBlocks:
      break;
  }
  return FindingKind::kTooManyBlocks;
}

Inspection Inspect(std::string_view bytes) {
  Inspection inspection;
  inspection.bytes = bytes;
  inspection.read = ReadAyFile(bytes);
  Inspector(inspection).Run();
  return inspection;
}

}  // namespace kestrune::check
