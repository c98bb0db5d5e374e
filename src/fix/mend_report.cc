/*
 * Words the result of each file's mend, as indented text or as one JSON object, and sums up a run
 * of several files. Both forms take the outcome's name from OutcomeName, so they agree on it, and
 * both append to a string that the caller owns. What became of the result on disk comes
 * separately, in the MendDisposal, and a failure there outranks the outcome of the mend itself.
 * MendTally follows the same precedence when it counts files for SummaryLine.
 */
#include "fix/mend_report.h"

#include "check/report/append_format.h"

namespace kestrune::fix {
namespace {

using check::AppendGrouped;
using check::AppendJsonString;

std::string_view ReferenceName(ProofReference reference) {
  return reference == ProofReference::kLibgme ? "libgme" : "reader";
}

// "song 3: 9,214 frames the same" or "song 3: differs at frame 812 of 9,214".
void AppendProof(std::string& out, const SongProof& proof) {
  out += "song ";
  out += std::to_string(proof.song);
  out += ": ";
  // With no frames compared there is no reference or libgme result worth telling, so the line ends
  // here.
  if (proof.frames == 0) {
    out += "not played: no player starts it";
    return;
  }
  if (proof.same) {
    AppendGrouped(out, proof.frames);
    out += " frames the same";
  } else {
    out += "differs at frame ";
    AppendGrouped(out, proof.firstDifferent);
    out += " of ";
    AppendGrouped(out, proof.frames);
  }
  out += " (input as ";
  out += proof.reference == ProofReference::kLibgme ? "libgme loads it" : "the reader finds it";
  out += ')';
  if (proof.playerSeconds > 0) {
    out += "; libgme: the first ";
    out += std::to_string(proof.playerSeconds);
    out += proof.playerSame ? " s the same" : " s sound different";
  }
}

void AppendLines(std::string& out, std::string_view label, const std::vector<MendNote>& notes) {
  for (const MendNote& note : notes) {
    out += "  ";
    out += label;
    // Pads the label to nine columns, so that the notes line up: "left" gets five blanks,
    // "failure" two. A label of eight or more letters still gets one, and the subtraction cannot
    // go below zero.
    out.append(9 - std::min<std::size_t>(label.size(), 8), ' ');
    check::AppendOneLine(out, note.where);
    out += ": ";
    check::AppendOneLine(out, note.text);
    out += '\n';
  }
}

// ,"name":"text", or null for no text.
void AppendJsonText(std::string& out, std::string_view name, std::string_view text) {
  out += ",\"";
  out += name;
  out += "\":";
  // An empty string is how the structs say that there is no such text, and the key is written all
  // the same, so readers find it in every object.
  if (text.empty()) {
    out += "null";
  } else {
    AppendJsonString(out, text);
  }
}

void AppendJsonNotes(std::string& out, std::string_view name, const std::vector<MendNote>& notes) {
  // The comma comes first here, as in AppendJsonText, so both may only follow an earlier member of
  // the object.
  out += ",\"";
  out += name;
  out += "\":[";
  for (std::size_t i = 0; i < notes.size(); ++i) {
    if (i > 0) out += ',';
    out += "{\"where\":";
    AppendJsonString(out, notes[i].where);
    out += ",\"what\":";
    AppendJsonString(out, notes[i].text);
    out += '}';
  }
  out += ']';
}

}  // namespace

std::string_view OutcomeName(const FileMend& mend, const MendDisposal& disposal) {
  // Tested before the outcome: a mend that succeeded but could not be put in place must not be
  // reported as mended.
  if (!disposal.failure.empty()) return "failed";
  switch (mend.outcome) {
    case MendOutcome::kNothingToMend:
      // A file without changes to make may still have trouble that was left, and then it is not
      // called free of things to mend.
      return mend.plan.left.empty() ? "nothing to mend" : "left as it is";
    case MendOutcome::kMended:
      return disposal.dryRun ? "would be mended" : "mended";
    case MendOutcome::kNotMended:
      return "not mended";
    case MendOutcome::kProofFailed:
      return "proof failed";
    case MendOutcome::kFailed:
      break;
  }
  return "failed";
}

void AppendMendText(std::string& out, std::string_view path, const FileMend& mend,
                    const MendDisposal& disposal) {
  check::AppendOneLine(out, path);
  out += ": ";
  out += OutcomeName(mend, disposal);
  if (!disposal.written.empty()) {
    // Only a mended file is a new one; for another outcome the output is named a copy.
    out += mend.outcome == MendOutcome::kMended ? ", written to " : ", copied to ";
    check::AppendOneLine(out, disposal.written);
  }
  if (!disposal.backup.empty()) {
    out += ", the original kept as ";
    check::AppendOneLine(out, disposal.backup);
  }
  out += '\n';
  // Both failures can appear in the text, one line each, while the JSON form has a single field
  // and gives the disposal's first.
  if (!disposal.failure.empty()) AppendLines(out, "failure", {{"file", disposal.failure}});
  if (!mend.failure.empty()) AppendLines(out, "failure", {{"file", mend.failure}});
  // Changes and player notes describe a rebuilt image, so they are told only when one was built,
  // even if its proof then failed.
  if (mend.outcome == MendOutcome::kMended || mend.outcome == MendOutcome::kProofFailed) {
    AppendLines(out, "change", mend.image.changes);
    AppendLines(out, "player", mend.plan.players);
    for (const SongProof& proof : mend.proofs) {
      // Both labels fill the same eleven columns as AppendLines does. Equal frames are not enough
      // for "proof": a libgme stretch that sounds different makes the line DIFFERS.
      out += proof.same && proof.playerSame ? "  proof    " : "  DIFFERS  ";
      AppendProof(out, proof);
      out += '\n';
    }
  }
  AppendLines(out, "left", mend.plan.left);
  AppendLines(out, "kept", mend.plan.kept);
}

void AppendMendJson(std::string& out, std::string_view path, const FileMend& mend,
                    const MendDisposal& disposal) {
  out += "{\"file\":";
  AppendJsonString(out, path);
  out += ",\"outcome\":";
  AppendJsonString(out, OutcomeName(mend, disposal));
  AppendJsonText(out, "written", disposal.written);
  AppendJsonText(out, "backup", disposal.backup);
  AppendJsonText(out, "failure", !disposal.failure.empty() ? disposal.failure : mend.failure);
  const bool built =
      mend.outcome == MendOutcome::kMended || mend.outcome == MendOutcome::kProofFailed;
  // The arrays are written empty rather than left out when nothing was built, which keeps the keys
  // the same for every outcome.
  AppendJsonNotes(out, "changes", built ? mend.image.changes : std::vector<MendNote>{});
  AppendJsonNotes(out, "players", built ? mend.plan.players : std::vector<MendNote>{});
  out += ",\"lengths\":[";
  for (std::size_t i = 0; i < mend.lengths.size(); ++i) {
    const FoundLength& found = mend.lengths[i];
    if (i > 0) out += ',';
    out += "{\"song\":" + std::to_string(found.song) +
           ",\"frames\":" + std::to_string(found.found.suggestedLengthFrames) +
           ",\"fadeFrames\":" + std::to_string(found.found.suggestedFadeFrames) + ",\"end\":";
    AppendJsonString(out, EndText(found.found));
    out += '}';
  }
  out += "],\"proofs\":[";
  for (std::size_t i = 0; i < mend.proofs.size(); ++i) {
    const SongProof& proof = mend.proofs[i];
    if (i > 0) out += ',';
    out += "{\"song\":" + std::to_string(proof.song) +
           ",\"frames\":" + std::to_string(proof.frames) +
           ",\"same\":" + (proof.same ? "true" : "false") + ",\"input\":";
    AppendJsonString(out, ReferenceName(proof.reference));
    if (proof.playerSeconds > 0) {
      out += ",\"libgmeSeconds\":" + std::to_string(proof.playerSeconds) +
             ",\"libgmeSame\":" + (proof.playerSame ? "true" : "false");
    }
    // The frame has a meaning only for a difference, so this key is absent when the frames are the
    // same.
    if (!proof.same) out += ",\"firstDifferent\":" + std::to_string(proof.firstDifferent);
    out += '}';
  }
  out += ']';
  AppendJsonNotes(out, "left", mend.plan.left);
  AppendJsonNotes(out, "kept", mend.plan.kept);
  out += "}\n";
}

// Counts each file in exactly one of mended, nothing and notMended, so these three add up to
// files. A failed disposal returns early and adds neither proved songs nor a withLeft.
void MendTally::Add(const FileMend& mend, const MendDisposal& disposal) {
  ++files;
  if (!disposal.failure.empty()) {
    ++notMended;
    return;
  }
  for (const SongProof& proof : mend.proofs) songsProved += proof.same && proof.playerSame ? 1 : 0;
  // Overlaps the three outcome counts: a mended file with one note left raises both mended and
  // withLeft. Blocked files are kept out, as their notes say why there was no mend.
  if (!mend.plan.left.empty() && !mend.plan.blocked) ++withLeft;
  switch (mend.outcome) {
    case MendOutcome::kMended:
      ++mended;
      break;
    case MendOutcome::kNothingToMend:
      ++nothing;
      break;
    default:
      ++notMended;
      break;
  }
}

// For three files with one of each outcome, nothing left and four songs proved, a real run gives
// "3 files: 1 mended, 1 with nothing to mend, 1 not mended, 0 with something left; 4 songs proved
// the same".
std::string SummaryLine(const MendTally& tally, bool dry_run) {
  std::string out;
  AppendGrouped(out, static_cast<std::uint64_t>(tally.files));
  out += tally.files == 1 ? " file: " : " files: ";
  AppendGrouped(out, static_cast<std::uint64_t>(tally.mended));
  out += dry_run ? " would be mended, " : " mended, ";
  AppendGrouped(out, static_cast<std::uint64_t>(tally.nothing));
  out += " with nothing to mend, ";
  AppendGrouped(out, static_cast<std::uint64_t>(tally.notMended));
  out += " not mended, ";
  AppendGrouped(out, static_cast<std::uint64_t>(tally.withLeft));
  out += " with something left; ";
  AppendGrouped(out, static_cast<std::uint64_t>(tally.songsProved));
  out += " songs proved the same\n";
  return out;
}

}  // namespace kestrune::fix
