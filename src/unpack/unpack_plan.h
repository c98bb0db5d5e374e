// A .ay file turned back into its description: the script text and the block files it names,
// and every part of the file that the script cannot say as it is.
#ifndef KESTRUNE_UNPACK_UNPACK_PLAN_H_
#define KESTRUNE_UNPACK_UNPACK_PLAN_H_

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "format/ay_reader.h"

namespace kestrune {

// One block file of the description.
struct UnpackedBlockFile {
  // Made from the song, block and load address of the first block that loads these bytes, e.g.
  // "song00-block0-8000.bin": letters, digits, "-" and ".", no folder.
  std::string name;
  std::string_view bytes;  // a view into the file's bytes
};

// A field of the file that the script cannot say as it is, and what --lossy writes instead: what
// players make of it. Held as its report line, "song 2: songlength: 0, ...; --lossy: 2:30 (7500
// frames), ...", made in one allocation, as a file may have such a line for every block.
class UnsayableField {
 public:
  using Pieces = std::initializer_list<std::string_view>;

  // `where`: "file", "song 2" or "song 2 block 1", with the file's numbers; `field`: the
  // script's keyword where there is one ("songlength", "name", ...); `why`: its value and why
  // the script cannot say it; `substitute`: what --lossy writes, and why that. The texts are
  // the pieces joined.
  UnsayableField(std::string_view where, std::string_view field, Pieces why, Pieces substitute);

  std::string_view where() const { return Part(0, where_size_); }
  std::string_view field() const { return Part(field_at_, why_at_ - kFieldEnd.size()); }
  std::string_view why() const { return Part(why_at_, substitute_at_ - kWhyEnd.size()); }
  std::string_view substitute() const { return Part(substitute_at_, line_.size()); }
  // The report line, without a line end.
  const std::string& line() const { return line_; }

 private:
  static constexpr std::string_view kWhereEnd = ": ";
  static constexpr std::string_view kFieldEnd = ": ";
  static constexpr std::string_view kWhyEnd = "; --lossy: ";

  std::string_view Part(std::size_t begin, std::size_t end) const {
    return std::string_view(line_).substr(begin, end - begin);
  }

  std::string line_;
  std::size_t where_size_ = 0;
  std::size_t field_at_ = 0;
  std::size_t why_at_ = 0;
  std::size_t substitute_at_ = 0;
};

struct UnpackPlan {
  // The description script: CR LF line ends, the global lines first, then for each song
  // "newsong" and its lines in a fixed order. The author and misc lines stand later, before the
  // song whose name follows them in the file, when the file's texts come in that order, so that
  // kestrune lays the texts out as the file has them.
  std::string script;
  // Each distinct part of the file that blocks load, once, in the order the script first names
  // them; blocks that load the same bytes of the file (the same position and length) share one.
  std::vector<UnpackedBlockFile> blockFiles;
  // The fields the script cannot say as they are, in file order; the script and block files hold
  // the substitutes. Empty when the description says the file exactly.
  std::vector<UnsayableField> unsayable;
  // One report line for each run of bytes that nothing in the file points to, left out of the
  // description, in file order, e.g. "file: 14 bytes at position 1031 (#0407) that nothing
  // points to are left out". The gap where kestrune's layout puts the ripper text is said as
  // `ripper` instead when it can be, without blanks at its ends.
  std::vector<std::string> unreferenced;
  // Set when no description can be written at all, even with substitutes: the report line.
  std::optional<std::string> refusal;
  // The number of texts said with their tails (see TextTails).
  int textTails = 0;
};

// Whether a text is said with its tail: the bytes after it that a zero byte inside a text of a
// script leaves there. kestrune writes "a<NUL>b" as a, 0, b, 0, which every reader reads as the
// text "a" followed by two bytes that nothing points to; said with them, the text is written
// the same way again. Only bytes that nothing else uses, that end with a zero byte and that a
// script can hold form a tail: those that run from the text's terminator up to the next text,
// and after the last text the start of the gap where kestrune puts the ripper text, when that
// gap cannot be said as the ripper whole.
enum class TextTails {
  kSaid,     // as part of the text, which players show the same, as they stop at a zero byte
  kLeftOut,  // reported as bytes that nothing points to, and left out
};

// The most bytes that the script and block files of one file may take together. Files that
// kestrune can build take less than 200 KiB; only descriptions that it cannot build and whose
// blocks overlap in the file come near.
inline constexpr std::int64_t kMaxUnpackedBytes = 16 << 20;

// The description of the file that `read` holds: for a file that kestrune wrote, kestrune builds
// the script and its block files back into the identical bytes; for any other file, into an
// equivalent one (every field the same, only the layout differing), except for the fields in
// `unsayable`. Work and memory grow with the file's size and its number of songs and block entries,
// both capped by the reader. The plan's views point into the file's bytes. REQUIRES: read.file
UnpackPlan PlanUnpack(const AyReadResult& read, TextTails tails = TextTails::kSaid);

}  // namespace kestrune

#endif  // KESTRUNE_UNPACK_UNPACK_PLAN_H_
