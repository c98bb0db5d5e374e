#include "builder/ay_writer.h"

#include <memory>

#include "builder/ay_format.h"
#include "builder/output_file.h"

namespace kestrune {
namespace {

// Encodes records into the bytes of the file; every 16-bit field high byte first.
class RecordEncoder {
 public:
  explicit RecordEncoder(std::string& bytes) : bytes_(bytes) {}

  void Byte(std::uint8_t value) { bytes_.push_back(static_cast<char>(value)); }
  void Word(std::uint16_t value) {
    for (const std::uint8_t byte : ToBigEndian16(value)) Byte(byte);
  }
  void Text(std::string_view text) { bytes_.append(text); }

 private:
  std::string& bytes_;
};

// Everything before the block files' data.
std::string EncodeRecordsAndTexts(const ModuleDescription& module) {
  std::string bytes;
  RecordEncoder out(bytes);
  const ModuleHeader& header = module.header;
  out.Text(std::string_view(header.fileId.data(), header.fileId.size()));
  out.Text(std::string_view(header.typeId.data(), header.typeId.size()));
  out.Byte(header.fileVersion);
  out.Byte(header.playerVersion);
  out.Word(header.specialPlayerPtr);
  out.Word(header.authorPtr);
  out.Word(header.miscPtr);
  out.Byte(header.lastSong);
  out.Byte(header.firstSong);
  out.Word(header.songsPtr);
  for (const SongEntry& entry : module.songEntries) {
    out.Word(entry.namePtr);
    out.Word(entry.dataPtr);
  }
  for (const SongData& data : module.songData) {
    out.Byte(data.channelA);
    out.Byte(data.channelB);
    out.Byte(data.channelC);
    out.Byte(data.channelNoise);
    out.Word(data.songLength);
    out.Word(data.fadeLength);
    out.Byte(data.hiReg);
    out.Byte(data.loReg);
    out.Word(data.pointsPtr);
    out.Word(data.addressesPtr);
  }
  for (const SongPoints& points : module.songPoints) {
    out.Word(points.stack);
    out.Word(points.init);
    out.Word(points.interrupt);
  }
  for (const SongDescriptor& song : module.songDescriptors) {
    for (const BlockEntry& block : song.blocks) {
      out.Word(block.address);
      out.Word(block.length);
      out.Word(block.offset);
    }
    out.Word(0);  // the end of the song's list
  }
  for (std::int32_t index = 0; index < module.strings.size(); ++index) {
    const PooledString entry = module.strings.at(index);
    if (!entry.used) continue;
    out.Text(entry.text);
    out.Byte(0);
  }
  out.Text(module.RipperText);
  return bytes;
}

}  // namespace

std::string OutputPathFor(std::string_view script_path) {
  const std::size_t dot = script_path.rfind('.');
  std::string path(script_path.substr(0, dot));
  path.append(".ay");
  return path;
}

Status SerializeAyFile(const ModuleDescription& module, const PlannedLayout& layout,
                       BlockFileSource& files, ByteSink& out) {
  KESTRUNE_RETURN_IF_ERROR(out.Append(EncodeRecordsAndTexts(module)));
  for (std::int32_t f = 0; f < module.blockFiles.size(); ++f) {
    KESTRUNE_RETURN_IF_ERROR(files.CopyTo(module.blockFiles.at(f),
                                          layout.blockFileSizes[static_cast<std::size_t>(f)], out));
  }
  return Status();
}

Status WriteAyFile(const ModuleDescription& module, const PlannedLayout& layout,
                   std::string_view script_path, BlockFileSource& files) {
  Result<std::unique_ptr<OutputFile>> output = OutputFile::Create(OutputPathFor(script_path));
  if (!output.ok()) return std::move(output).status();
  KESTRUNE_RETURN_IF_ERROR(SerializeAyFile(module, layout, files, *output.value()));
  return output.value()->Commit();
}

}  // namespace kestrune
