/*
 * Mends one file in two halves that share a Measured. MeasureAndProve does the costly emulation:
 * it finds lengths, builds the mended image and compares each song before and after. FinishMend
 * then decides the outcome from the plan and those results, building the image again because
 * Measured does not carry it. EncodeMeasured and DecodeMeasured take a Measured through text
 * between processes, and MendFile runs both halves in one process.
 */
#include "fix/file_mend.h"

#include <charconv>
#include <utility>

#include "check/jobs/length_messages.h"
#include "check/length/song_image.h"

namespace kestrune::fix {
namespace {

// The frames the proof compares: the song's length and fade as the input gives them, or the
// fixed stretch for a length of 0.
std::uint32_t ProofFrames(const AySong& song, const MendOptions& options) {
  // The fade counts only with a length: 3000 and a fade of 100 give 3100 frames, while a length of
  // 0 ignores the fade.
  if (song.data.songLength == 0) return options.zeroLengthProofFrames;
  return std::uint32_t{song.data.songLength} + song.data.fadeLength;
}

// Splits `text` at its first `separator`.
std::pair<std::string_view, std::string_view> Cut(std::string_view text, char separator) {
  const std::size_t at = text.find(separator);
  // Without a separator the whole text is the first part and the rest is empty, so a last line or
  // field needs no separator after it.
  if (at == std::string_view::npos) return {text, {}};
  return {text.substr(0, at), text.substr(at + 1)};
}

// Takes the next word off `text` and reads it as a number: "12 340" gives 12 and leaves "340". The
// word is used up even when it fails.
template <typename Number>
bool Parse(std::string_view& text, Number& value) {
  const auto [word, rest] = Cut(text, ' ');
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  text = rest;
  // The whole word must be digits of the number: "12x" stops early and fails, and an empty word,
  // from a missing field, fails too.
  return error == std::errc() && end == word.data() + word.size();
}

}  // namespace

Measured MeasureAndProve(const check::Inspection& input, const MendPlan& plan,
                         const MendOptions& options, const SoundStreamMaker& streams,
                         const PlayerCheck* player) {
  Measured measured;
  measured.lengths = FindLengths(input, plan, options);
  // The lengths are returned even so, since FinishMend makes the same test on them.
  if (!NeedsMend(input, plan, measured.lengths)) return measured;
  const MendedImage image = BuildMended(input, plan, measured.lengths, options);
  if (image.failure) {
    measured.failure = image.failure;
    return measured;
  }
  // The proof reads the mended bytes afresh, as any input is read, rather than relying on what
  // BuildMended meant to write.
  const check::Inspection mended = check::Inspect(image.bytes);
  const std::vector<AySong>& songs = input.read.file->songs;
  for (std::size_t i = 0; i < songs.size(); ++i) {
    const int song = static_cast<int>(i);
    SongProof proof;
    proof.song = song;
    const std::optional<length::SongImage> before = ReferenceImage(input, song, &proof.reference);
    const std::optional<length::SongImage> after = check::SongImageOf(mended, song);
    if (before && after) {
      // ProveSong returns a whole new SongProof, which would wipe out the reference that
      // ReferenceImage stored, so it is kept aside and put back with the song's number.
      const ProofReference reference = proof.reference;
      proof = ProveSong(*before, *after, ProofFrames(songs[i], options), streams);
      proof.song = song;
      proof.reference = reference;
      if (player != nullptr && input.Loadable(song)) {
        // No answer from the player leaves its two fields as ProveSong returned them.
        if (const std::optional<bool> same = player->compare(input.bytes, image.bytes, song)) {
          proof.playerSeconds = player->seconds;
          proof.playerSame = *same;
        }
      }
    }
    // Added even when an image was missing, because FinishMend expects as many proofs as the file
    // has songs.
    measured.proofs.push_back(proof);
  }
  return measured;
}

std::string EncodeMeasured(const Measured& measured) {
  std::string text = "measured\n";
  for (const FoundLength& found : measured.lengths) {
    text += "length " + std::to_string(found.song) + ' ' + check::EncodeSongLength(found.found);
  }
  for (const SongProof& proof : measured.proofs) {
    // The order of the fields is the format: DecodeMeasured reads them in the same order, so the
    // two must change together.
    text += "proof " + std::to_string(proof.song) + ' ' +
            std::to_string(static_cast<int>(proof.reference)) + ' ' + std::to_string(proof.frames) +
            ' ' + (proof.same ? '1' : '0') + ' ' + std::to_string(proof.firstDifferent) + ' ' +
            std::to_string(proof.playerSeconds) + ' ' + (proof.playerSame ? '1' : '0') + '\n';
  }
  if (measured.failure) text += "failure " + *measured.failure + '\n';
  return text;
}

std::optional<Measured> DecodeMeasured(std::string_view text) {
  auto [first, rest] = Cut(text, '\n');
  // The first line marks the text as a result, so empty or foreign output is refused, while
  // "measured" alone is a valid result without lengths or proofs.
  if (first != "measured") return std::nullopt;
  Measured measured;
  while (!rest.empty()) {
    auto [line, after] = Cut(rest, '\n');
    rest = after;
    auto [kind, fields] = Cut(line, ' ');
    if (kind == "length") {
      FoundLength& found = measured.lengths.emplace_back();
      if (!Parse(fields, found.song)) return std::nullopt;
      // Cut removed the newline that ended the line; it is put back for DecodeSongLength.
      const std::optional<check::SongLength> length =
          check::DecodeSongLength(std::string(fields) + '\n');
      if (!length) return std::nullopt;
      found.found = *length;
    } else if (kind == "proof") {
      SongProof& proof = measured.proofs.emplace_back();
      int reference = 0;
      int same = 0;
      int player_same = 0;
      // "proof 2 0 3100 1 0 0 1" reads as song 2, reference 0, 3100 frames, the same sound, no
      // player seconds and the same for the player. The reference is held to 0 or 1 before it is
      // cast to the enum.
      if (!Parse(fields, proof.song) || !Parse(fields, reference) || !Parse(fields, proof.frames) ||
          !Parse(fields, same) || !Parse(fields, proof.firstDifferent) ||
          !Parse(fields, proof.playerSeconds) || !Parse(fields, player_same) || reference < 0 ||
          reference > 1) {
        return std::nullopt;
      }
      proof.reference = static_cast<ProofReference>(reference);
      proof.same = same != 0;
      proof.playerSame = player_same != 0;
    } else if (kind == "failure") {
      measured.failure = std::string(fields);
    } else {
      return std::nullopt;
    }
  }
  return measured;
}

// The order of the tests matters: a blocked plan or one with nothing to mend returns before the
// proofs are looked at, so callers may pass an empty Measured for those.
FileMend FinishMend(const check::Inspection& input, MendPlan plan, const Measured& measured,
                    const MendOptions& options) {
  FileMend mend;
  mend.plan = std::move(plan);
  mend.lengths = measured.lengths;
  mend.proofs = measured.proofs;
  if (mend.plan.blocked) {
    mend.outcome = MendOutcome::kNotMended;
    return mend;
  }
  if (!NeedsMend(input, mend.plan, mend.lengths)) {
    mend.outcome = MendOutcome::kNothingToMend;
    return mend;
  }
  if (measured.failure) {
    mend.outcome = MendOutcome::kFailed;
    mend.failure = *measured.failure;
    return mend;
  }
  // Built from the same input, plan, lengths and options as the image that was proved, so
  // `options` must be those given to MeasureAndProve.
  mend.image = BuildMended(input, mend.plan, mend.lengths, options);
  if (mend.image.failure) {
    mend.outcome = MendOutcome::kFailed;
    mend.failure = *mend.image.failure;
    return mend;
  }
  const std::size_t songs = input.read.file->songs.size();
  // A missing proof counts as a failed one: two proofs for three songs start this as false,
  // whatever they say.
  bool proved = mend.proofs.size() == songs;
  for (const SongProof& proof : mend.proofs) proved = proved && proof.same && proof.playerSame;
  if (!proved) {
    mend.outcome = MendOutcome::kProofFailed;
    // Without its bytes, an image that failed the proof cannot be written by a later step.
    mend.image.bytes.clear();
    return mend;
  }
  mend.outcome = MendOutcome::kMended;
  return mend;
}

FileMend MendFile(const check::Inspection& input, const MendOptions& options,
                  const SoundStreamMaker& streams, const PlayerCheck* player) {
  MendPlan plan = PlanMend(input, options);
  Measured measured;
  // A blocked plan skips the emulation; FinishMend then gets the empty Measured and answers
  // kNotMended.
  if (!plan.blocked) measured = MeasureAndProve(input, plan, options, streams, player);
  return FinishMend(input, std::move(plan), measured, options);
}

}  // namespace kestrune::fix
