/*
 * Walks the self-relative pointers of a ZXAYEMUL file and turns each song into a SongImage.
 * ReadAySongs checks the signature and finds the song table, then ReadSong follows each entry to
 * the song's data, its addresses and its block list. Follow checks the range of a whole record at
 * once, and the fixed-offset reads after it rely on that. A song that cannot be loaded stays in
 * the result with its refusal set, so indices still match the file's.
 */
#include "ay_songs.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace kestrune::length::testing {

namespace {

constexpr std::size_t kHeaderSize = 20;
constexpr std::size_t kSongsPointer = 18;
constexpr std::size_t kLastSong = 16;

class FileView {
 public:
  explicit FileView(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
  std::size_t size() const { return bytes_.size(); }
  std::optional<std::uint16_t> Word(std::size_t at) const {
    if (at + 2 > bytes_.size()) return std::nullopt;
    return static_cast<std::uint16_t>(bytes_[at] << 8 | bytes_[at + 1]);
  }
  std::optional<std::uint8_t> Byte(std::size_t at) const {
    if (at >= bytes_.size()) return std::nullopt;
    return bytes_[at];
  }
  // libgme's get_data: the signed pointer at `at` leads to a position from which at least
  // `least` bytes remain; a pointer of 0 leads nowhere.
  std::optional<std::size_t> Follow(std::size_t at, std::size_t least) const {
    const std::optional<std::uint16_t> word = Word(at);
    if (!word || *word == 0) return std::nullopt;
    // Offsets count from the pointer's own position and may be negative: at 18, the word 0xFFFE is
    // -2 and leads to 16.
    const long target = static_cast<long>(at) + static_cast<std::int16_t>(*word);
    if (target < 0 || bytes_.size() < least ||
        static_cast<std::size_t>(target) > bytes_.size() - least) {
      return std::nullopt;
    }
    return static_cast<std::size_t>(target);
  }
  std::string Text(std::size_t at) const {
    std::string text;
    while (at < bytes_.size() && bytes_[at] != 0) text += static_cast<char>(bytes_[at++]);
    return text;
  }
  const std::uint8_t* data() const { return bytes_.data(); }

 private:
  const std::vector<std::uint8_t>& bytes_;
};

void ReadSong(const FileView& file, std::size_t entry, StoredSong& song) {
  if (const std::optional<std::size_t> name = file.Follow(entry, 1)) song.name = file.Text(*name);
  // Fourteen bytes cover each field read below, the last being the word at 12, so dereferencing
  // Word and Byte cannot meet nullopt.
  const std::optional<std::size_t> data = file.Follow(entry + 2, 14);
  if (!data) {
    song.refusal = "File data missing";
    return;
  }
  song.lengthFrames = *file.Word(*data + 4);
  song.fadeFrames = *file.Word(*data + 6);
  song.image.hiReg = *file.Byte(*data + 8);
  song.image.loReg = *file.Byte(*data + 9);
  const std::optional<std::size_t> addresses = file.Follow(*data + 10, 6);
  std::optional<std::size_t> blocks = file.Follow(*data + 12, 8);
  if (!addresses || !blocks) {
    song.refusal = "File data missing";
    return;
  }
  song.image.stack = *file.Word(*addresses);
  song.image.init = *file.Word(*addresses + 2);
  song.image.interrupt = *file.Word(*addresses + 4);
  std::uint16_t address = *file.Word(*blocks);
  if (address == 0) {
    song.refusal = "File data missing";
    return;
  }
  for (;;) {
    std::size_t length = *file.Word(*blocks + 2);
    // Cuts the block at the top of memory: 4 bytes at 0xFFFE become 2. The address is nonzero
    // here, so the limit is at most 0xFFFF.
    length = std::min<std::size_t>(length, 0x10000 - address);
    // libgme copies from wherever this pointer leads without looking: one that leads outside the
    // file crashes it.
    const std::optional<std::size_t> from = file.Follow(*blocks + 4, 0);
    if (!from) {
      song.refusal = "a block's data pointer leads outside the file (libgme crashes)";
      song.image.blocks.clear();
      return;
    }
    // `from` may equal the file's size, as Follow was asked for 0 bytes; the block is then empty.
    length = std::min(length, file.size() - *from);
    Block block;
    block.address = address;
    block.bytes.assign(file.data() + *from, file.data() + *from + length);
    song.image.blocks.push_back(std::move(block));
    *blocks += 6;
    // At least 8 bytes remained at the previous entry, so at least 2 remain after the step of 6
    // and the subtraction cannot wrap.
    if (file.size() - *blocks < 8) break;  // "Missing file data": no further block
    address = *file.Word(*blocks);
    if (address == 0) break;
  }
}

}  // namespace

std::vector<StoredSong> ReadAySongs(const std::vector<std::uint8_t>& bytes) {
  const FileView file(bytes);
  if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), "ZXAYEMUL", 8) != 0) return {};
  // The byte holds the index of the last song, so 0 means one song and 255 means 256.
  const std::size_t count = static_cast<std::size_t>(*file.Byte(kLastSong)) + 1;
  const std::optional<std::size_t> table = file.Follow(kSongsPointer, count * 4);
  if (!table) return {};
  std::vector<StoredSong> songs(count);
  for (std::size_t i = 0; i < count; ++i) ReadSong(file, *table + 4 * i, songs[i]);
  return songs;
}

}  // namespace kestrune::length::testing
