/*
 * Settles files with equal bytes at once; otherwise walks the two decoded files in parallel, from
 * the header through the texts down to each song's blocks, and adds a line to one shared list for
 * a difference it meets. The verdict then rests on whether that list stayed empty. Positions are
 * not compared, only whether a part was reached.
 */
#include "format/ay_compare.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "base/notation.h"
#include "base/printable.h"

namespace kestrune {
namespace {

std::string DescribeText(const AyText& text) {
  if (!text.present) return "missing";
  return (text.terminated ? "" : "unterminated ") + QuoteBytes(text.bytes);
}

// Where a difference lies, made into text only for a difference: most fields are the same, and
// a file may hold thousands of blocks.
struct Where {
  // Implicit, so that a literal can be passed straight to the checks; `part` is a view, so its
  // characters must outlive the Where.
  Where(const char* file_part) : part(file_part) {}  // NOLINT: "header" is a place
  explicit Where(std::size_t song_index, std::optional<std::size_t> block_index = std::nullopt)
      : song(song_index), block(block_index) {}

  std::string_view part;  // "header", "file", "author", "misc"; empty for a song
  std::size_t song = 0;
  std::optional<std::size_t> block;

  // A non-empty part wins; otherwise Where(2, 1) reads "song 2 block 1", both numbers counted from
  // 0.
  std::string Text() const {
    if (!part.empty()) return std::string(part);
    std::string text = "song " + std::to_string(song);
    if (block) text.append(" block ").append(std::to_string(*block));
    return text;
  }
};

class Comparer {
 public:
  Comparer(const AyFile& first, const AyFile& second) : first_(first), second_(second) {}

  std::vector<std::string> Run() {
    const ModuleHeader& a = first_.header;
    const ModuleHeader& b = second_.header;
    Number("header", "file version", a.fileVersion, b.fileVersion);
    Number("header", "player version", a.playerVersion, b.playerVersion);
    // The pointer is relative, so its value shifts with the layout; only zero against non-zero
    // counts as a difference.
    const auto special = [](const AyFile& file) -> std::string {
      return file.header.specialPlayerPtr == 0 ? "none" : "present";
    };
    Field("header", "special player", special(first_), special(second_));
    // The byte is widened to int before the addition, so 255 gives 256 songs, not 0.
    Number("header", "song count", a.lastSong + 1, b.lastSong + 1);
    Number("header", "first song", a.firstSong, b.firstSong);
    Text("author", "text", first_.author, second_.author);
    Text("misc", "text", first_.misc, second_.misc);
    // Can differ even when the header counts agree: the reader stops at the last entry that fits
    // in the file.
    Number("file", "songs in the song table", first_.songs.size(), second_.songs.size());
    // Songs past the shorter table get no lines of their own; the count line above tells of them.
    for (std::size_t i = 0; i < std::min(first_.songs.size(), second_.songs.size()); ++i) {
      Song(Where(i), first_.songs[i], second_.songs[i]);
    }
    // Moves the list out of the member, so a Comparer is good for one Run.
    return std::move(differences_);
  }

 private:
  void Field(const Where& where, std::string_view field, const std::string& first,
             const std::string& second) {
    // Needed for callers that hand over ready-made texts unchecked, as for the special player and
    // the data pointer.
    if (first == second) return;
    differences_.push_back(where.Text() + ": " + std::string(field) + " " + first + " and " +
                           second);
  }
  template <typename Value>
  void Number(const Where& where, std::string_view field, Value first, Value second) {
    if (first != second) Field(where, field, std::to_string(first), std::to_string(second));
  }
  void Address(const Where& where, std::string_view field, unsigned first, unsigned second) {
    if (first != second) Field(where, field, HexAddress(first), HexAddress(second));
  }
  void Text(const Where& where, std::string_view field, const AyText& first, const AyText& second) {
    // The bytes alone are not enough: an absent text and a present empty one both have empty
    // bytes.
    if (first.present != second.present || first.terminated != second.terminated ||
        first.bytes != second.bytes) {
      Field(where, field, DescribeText(first), DescribeText(second));
    }
  }
  void Present(const Where& where, std::string_view field, bool first, bool second) {
    if (first != second) {
      Field(where, field, first ? "present" : "missing", second ? "present" : "missing");
    }
  }

  void Song(const Where& where, const AySong& a, const AySong& b) {
    Text(where, "name", a.name, b.name);
    // An absent record keeps its default fields, and these are still compared below: missing song
    // data against a stored length of 7500 gives this line and also "song length 0 and 7500".
    Present(where, "song data", a.dataPosition.has_value(), b.dataPosition.has_value());
    const auto channels = [](const SongData& data) {
      return std::to_string(data.channelA) + " " + std::to_string(data.channelB) + " " +
             std::to_string(data.channelC) + " " + std::to_string(data.channelNoise);
    };
    const SongData& x = a.data;
    const SongData& y = b.data;
    // The four bytes share one line, so a change in channelB alone still shows all four.
    if (x.channelA != y.channelA || x.channelB != y.channelB || x.channelC != y.channelC ||
        x.channelNoise != y.channelNoise) {
      Field(where, "channels", channels(x), channels(y));
    }
    Number(where, "song length", a.data.songLength, b.data.songLength);
    Number(where, "fade length", a.data.fadeLength, b.data.fadeLength);
    Number(where, "hireg", a.data.hiReg, b.data.hiReg);
    Number(where, "loreg", a.data.loReg, b.data.loReg);
    Present(where, "points", a.pointsPosition.has_value(), b.pointsPosition.has_value());
    Address(where, "stack", a.points.stack, b.points.stack);
    Address(where, "init", a.points.init, b.points.init);
    Address(where, "interrupt", a.points.interrupt, b.points.interrupt);
    Present(where, "block list", a.blockListPosition.has_value(), b.blockListPosition.has_value());
    Number(where, "blocks", a.blocks.size(), b.blocks.size());
    for (std::size_t j = 0; j < std::min(a.blocks.size(), b.blocks.size()); ++j) {
      Block(Where(where.song, j), a.blocks[j], b.blocks[j]);
    }
  }

  void Block(const Where& where, const AyBlock& a, const AyBlock& b) {
    Address(where, "address", a.entry.address, b.entry.address);
    Number(where, "length", a.entry.length, b.entry.length);
    // libgme takes a zero data pointer for no data, whatever lies at the pointer itself.
    const auto pointer = [](const AyBlock& block) -> std::string {
      return block.entry.offset == 0 ? "0" : "set";
    };
    Field(where, "data pointer", pointer(a), pointer(b));
    if (a.data == b.data) return;
    // Stops at the end of the shorter data: if 3 bytes are a prefix of 5, the line says byte 3,
    // counted from 0, and "3 and 5 bytes".
    const auto mismatch = std::mismatch(a.data.begin(), a.data.end(), b.data.begin(), b.data.end());
    differences_.push_back(where.Text() + ": bytes differ from byte " +
                           std::to_string(mismatch.first - a.data.begin()) + " on (" +
                           std::to_string(a.data.size()) + " and " + std::to_string(b.data.size()) +
                           " bytes in the files)");
  }

  // Held by reference, so both files must outlive the Comparer.
  const AyFile& first_;
  const AyFile& second_;
  std::vector<std::string> differences_;
};

}  // namespace

AyComparison CompareAyFiles(const AyFile& first, const AyFile& second) {
  AyComparison comparison;
  if (first.bytes == second.bytes) return comparison;
  comparison.differences = Comparer(first, second).Run();
  // The bytes are known to differ here, so an empty list means that only the layout does.
  comparison.verdict =
      comparison.differences.empty() ? AyVerdict::kEquivalent : AyVerdict::kDifferent;
  return comparison;
}

std::string_view AyVerdictName(AyVerdict verdict) {
  switch (verdict) {
    case AyVerdict::kIdentical:
      return "identical";
    case AyVerdict::kEquivalent:
      return "equivalent";
    case AyVerdict::kDifferent:
      break;
  }
  return "different";
}

}  // namespace kestrune
