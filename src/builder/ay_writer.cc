/*
 * Turns a planned layout into the bytes of the file. EncodeRecordsAndTexts builds the records, the
 * texts and the ripper text as one string, which goes to the sink in one append; the block files
 * are then copied in behind it. The planner has already fixed the positions, so the order of
 * output here must match the order in which PlanLayout moved its cursor.
 */
#include "builder/ay_writer.h"

#include <algorithm>
#include <string>

#include "format/ay_records.h"

namespace kestrune {
namespace {

// Fills a buffer of known size record by record.
class RecordWriter {
 public:
  // The buffer must already have its final size: nothing here grows it or checks its end, so the
  // sum in EncodeRecordsAndTexts has to cover each Put that follows.
  explicit RecordWriter(std::string& bytes) : bytes_(bytes) {}

  template <typename Record>
  void Put(const Record& record) {
    EncodeRecord(record, bytes_.data() + at_);
    at_ += kRecordSize<Record>;
  }
  void PutBytes(std::string_view bytes) {
    bytes.copy(bytes_.data() + at_, bytes.size());
    at_ += bytes.size();
  }
  void PutZeros(std::size_t count) {
    std::fill_n(bytes_.data() + at_, count, '\0');
    at_ += count;
  }

 private:
  std::string& bytes_;
  std::size_t at_ = 0;
};

// Everything before the block files' data.
std::string EncodeRecordsAndTexts(const ModuleDescription& module, const PlannedLayout& layout) {
  const std::size_t songs = layout.songEntries.size();
  std::size_t size = kRecordSize<ModuleHeader> +
                     songs * (kRecordSize<SongEntry> + kRecordSize<SongData> +
                              kRecordSize<SongPoints> + kBlockListEndSize) +
                     layout.blockEntries.size() * kRecordSize<BlockEntry>;
  // The extra byte is the zero that ends each text; the ripper text gets none.
  for (const std::int32_t index : layout.writtenStrings)
    size += module.strings.at(index).size() + 1;
  size += module.RipperText.size();

  std::string bytes(size, '\0');
  RecordWriter out(bytes);
  out.Put(layout.header);
  for (const SongEntry& entry : layout.songEntries) out.Put(entry);
  for (const SongData& data : layout.songData) out.Put(data);
  for (const SongPoints& points : layout.songPoints) out.Put(points);
  // Runs on across the songs, since blockEntries is one flat list: songs with 2 and 1 blocks take
  // entries 0 and 1, then 2.
  std::size_t entry = 0;
  for (const SongDescriptor& song : module.songs) {
    for (std::size_t block = 0; block < song.blocks.size(); ++block) {
      out.Put(layout.blockEntries[entry++]);
    }
    out.PutZeros(kBlockListEndSize);  // the end of the song's list
  }
  for (const std::int32_t index : layout.writtenStrings) {
    out.PutBytes(module.strings.at(index));
    out.PutZeros(1);
  }
  out.PutBytes(module.RipperText);
  return bytes;
}

}  // namespace

Status WriteAyFile(const ModuleDescription& module, const PlannedLayout& layout,
                   BlockFileSource& files, ByteSink& out) {
  KESTRUNE_RETURN_IF_ERROR(out.Append(EncodeRecordsAndTexts(module, layout)));
  // Goes by file, not by block, so a file that several blocks name is written once.
  for (std::int32_t f = 0; f < module.blockFiles.size(); ++f) {
    KESTRUNE_RETURN_IF_ERROR(files.CopyTo(module.blockFiles.at(f),
                                          layout.blockFileSizes[static_cast<std::size_t>(f)], out));
  }
  return Status();
}

}  // namespace kestrune
