#include "unpack/unpack_command.h"

#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "builder/build_errors.h"
#include "cli/report.h"
#include "format/ay_compare.h"
#include "format/ay_reader.h"
#include "io/file_access.h"
#include "io/io_failure.h"
#include "io/whole_file.h"
#include "unpack/rebuild.h"
#include "unpack/unpack_folder.h"
#include "unpack/unpack_plan.h"

namespace kestrune {
namespace {

constexpr std::string_view kProgram = "kestrune-unpack: ";

// Changes only the letters A to Z, whatever the locale; bytes of other characters stay as they
// are.
std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// The report line of a failed file operation, with its reason: "kestrune-unpack: cannot read
// x.ay: No such file or directory."
std::string IoFailureLine(std::string_view doing, std::string_view path,
                          const std::string& reason) {
  std::string line =
      std::string(kProgram) + std::string(doing) + " " + std::string(path) + ": " + reason;
  if (!reason.empty() && reason.back() != '.') line.push_back('.');
  return line + "\n";
}

std::string IoFailureLine(std::string_view doing, std::string_view path, const Status& status) {
  return IoFailureLine(doing, path, FailureReason(status));
}

// Why the input was not read: the system's own words, or what the input is.
std::string UnreadableReason(const WholeFile& input) {
  switch (input.problem) {
    case WholeFileProblem::kFolder:
      return "it is a folder";
    case WholeFileProblem::kNotRegular:
      return "it is no regular file";
    default:
      return FailureReason(input.system);
  }
}

void AppendLine(std::string& report, std::string_view line) { report.append(line).push_back('\n'); }

// The report lines of the fields the script cannot say, then of the bytes left out.
void AppendPlanLines(std::string& report, const UnpackPlan& plan) {
  std::size_t size = report.size();  // reserved at once: there may be a line for every block
  for (const UnsayableField& field : plan.unsayable) size += field.line().size() + 1;
  for (const std::string& line : plan.unreferenced) size += line.size() + 1;
  report.reserve(size);
  for (const UnsayableField& field : plan.unsayable) AppendLine(report, field.line());
  for (const std::string& line : plan.unreferenced) AppendLine(report, line);
}

// "the file is shorter than ..." for a file that the reader did not take.
std::string NotAnAyFile(const AyReadResult& read) {
  // A missing truncation finding leaves the signature as the reason to report.
  for (const ReadFinding& finding : read.findings) {
    if (finding.code == ReadFindingCode::kTruncatedHeader) {
      return "it is shorter than the 20-byte header";
    }
  }
  return "it does not begin with ZXAYEMUL";
}

UnpackOutcome Unpack(std::string_view bytes, std::string_view name, const UnpackOptions& options,
                     UnpackFolder& folder) {
  UnpackOutcome outcome;
  std::string& report = outcome.report;
  // The last line of a run that stops before it writes anything.
  const auto nothing_written = [&] {
    AppendLine(report, std::string(kProgram) + "nothing written");
    return outcome;
  };
  const AyReadResult read = ReadAyFile(bytes);
  if (!read.file) {
    AppendLine(report, std::string(kProgram) + options.input +
                           " is no ZXAYEMUL file: " + NotAnAyFile(read));
    return outcome;
  }
  const AyFile& file = *read.file;
  UnpackPlan plan = PlanUnpack(read);
  if (plan.refusal) {
    AppendPlanLines(report, plan);
    AppendLine(report, *plan.refusal);
    return nothing_written();
  }
  Rebuilt in_memory = BuildPlan(plan);  // judged below, by --verify, and only when needed
  // The tails of texts lengthen what kestrune lays out before the block data: where that puts
  // the data beyond its pointers' reach, the texts are said without them, as the file shows them.
  if (!in_memory.build.ok() && plan.textTails > 0) {
    UnpackPlan without_tails = PlanUnpack(read, TextTails::kLeftOut);
    Rebuilt rebuilt = BuildPlan(without_tails);
    if (!without_tails.refusal && rebuilt.build.ok()) {
      plan = std::move(without_tails);
      in_memory = std::move(rebuilt);
    }
  }
  // What kestrune cannot lay out is refused like a field the script cannot say.
  if (!in_memory.build.ok()) {
    const bool out_of_reach =
        in_memory.build.kind() == FailureKind::kBuild &&
        in_memory.build.code() == static_cast<int>(BuildErrorCode::kOffsetOutOfRange);
    plan.unsayable.push_back(UnsayableField(
        "file", "layout",
        {"kestrune stops with \"", ReportLine(in_memory.build), "\"",
         out_of_reach
             ? ": its layout cannot hold this file, as a pointer reaches 32767 bytes at most"
             : ""},
        {"the script as it is, which kestrune refuses to build"}));
  }
  AppendPlanLines(report, plan);
  if (!plan.unsayable.empty() && !options.lossy) {
    const std::size_t count = plan.unsayable.size();
    AppendLine(report, std::string(kProgram) + "nothing written: " + std::to_string(count) +
                           (count == 1 ? " field" : " fields") +
                           " the script cannot say as the file has it; --lossy writes what " +
                           (count == 1 ? "its line shows" : "each line shows"));
    return outcome;
  }

  const Status usable = folder.Inspect();
  if (!usable.ok()) {
    report += IoFailureLine("cannot make the folder", folder.Describe(), usable);
    return nothing_written();
  }
  const std::string script_name = std::string(name) + ".ini";
  const std::vector<std::string> blocking =
      BlockingFiles(plan, script_name, folder, options.force, options.input);
  if (!blocking.empty()) {
    for (const std::string& line : blocking) AppendLine(report, std::string(kProgram) + line);
    return nothing_written();
  }
  const Status prepared = folder.Prepare();
  if (!prepared.ok()) {
    report += IoFailureLine("cannot make the folder", folder.Describe(), prepared);
    return nothing_written();
  }
  const UnpackWriting written = WriteUnpacked(plan, script_name, folder, options.force);
  // What --force replaced is said even when the run fails later: those files are gone.
  for (const std::string& name : written.replaced) {
    AppendLine(report, std::string(kProgram) + "replaced " + folder.Show(name));
  }
  if (!written.ok()) {
    folder.Abandon();
    if (!written.taken.empty()) {
      AppendLine(report, std::string(kProgram) + written.taken);
    } else {
      report += IoFailureLine("cannot write", folder.Show(written.failedName), written.failure);
    }
    if (!written.replaced.empty()) return outcome;  // something was written: not "nothing"
    return nothing_written();
  }
  outcome.done = true;
  // Said whenever the run says anything else, so that no report leaves it in doubt.
  if (!report.empty() || options.verify) {
    const std::size_t blocks = plan.blockFiles.size();
    AppendLine(report, std::string(kProgram) + "wrote " + folder.Show(script_name) + " and " +
                           std::to_string(blocks) + (blocks == 1 ? " block file" : " block files"));
  }
  if (!options.verify) return outcome;

  // After --lossy the files are judged against what it promised: the input with the reported
  // substitutions, which is the file that the plan builds into.
  // A plan that kestrune cannot build promised nothing to compare: the build fails below.
  const bool substituted = !plan.unsayable.empty() && in_memory.build.ok();
  std::optional<AyFile> promised;
  if (substituted) promised = ReadAyFile(in_memory.image).file;
  BlockFileSource& blocks = folder.BlockFiles();
  Rebuilt rebuilt;
  if (HoldsPlan(folder, script_name, blocks, plan)) {
    // The folder holds the plan's files as they are: building them does what the build in memory
    // did, the same failure or the same file, which is judged here; against what --lossy
    // promised, it is that file itself.
    rebuilt.build = in_memory.build;
    if (rebuilt.build.ok()) {
      rebuilt.comparison =
          promised ? AyComparison{AyVerdict::kIdentical, {}} : JudgeBuilt(in_memory.image, file);
    }
  } else {
    const Result<std::unique_ptr<ByteSource>> script = folder.OpenScript(script_name);
    if (!script.ok()) {
      report += IoFailureLine("cannot read", folder.Show(script_name), script.status());
      outcome.done = false;
      return outcome;
    }
    rebuilt = Rebuild(*script.value(), blocks, promised ? *promised : file);
  }
  if (!rebuilt.build.ok()) {
    AppendLine(report, "verify: kestrune cannot build the script: " + ReportLine(rebuilt.build));
    outcome.done = false;
    return outcome;
  }
  const AyComparison& comparison = rebuilt.comparison;
  const std::size_t substitutions = plan.unsayable.size();
  const std::string against =
      promised ? " to the input with the " + std::to_string(substitutions) +
                     (substitutions == 1 ? " substitution" : " substitutions") + " reported"
               : "";
  switch (comparison.verdict) {
    case AyVerdict::kIdentical:
      AppendLine(report, "verify: identical" + against);
      break;
    case AyVerdict::kEquivalent:
      AppendLine(report, "verify: equivalent" + against +
                             " (every field the same; only the layout differs)");
      break;
    case AyVerdict::kDifferent:
      AppendLine(report, "verify: different" +
                             (promised ? " from" + against.substr(3) : std::string()) + " in " +
                             std::to_string(comparison.differences.size()) +
                             (comparison.differences.size() == 1 ? " field" : " fields") + " (" +
                             (promised ? "the promised" : "the input's") + " value first):");
      for (const std::string& line : comparison.differences) AppendLine(report, "  " + line);
      outcome.done = false;
      break;
  }
  return outcome;
}

}  // namespace

// Both kinds of slash separate folders on every platform: "music/Tune.AY" and "music\Tune.AY" both
// give "Tune". Only one ".ay" is removed, in upper or lower case.
std::string UnpackName(std::string_view input) {
  const std::size_t slash = input.find_last_of("/\\");
  if (slash != std::string_view::npos) input.remove_prefix(slash + 1);
  if (input.size() >= 3 && AsciiLower(input.substr(input.size() - 3)) == ".ay") {
    input.remove_suffix(3);
  }
  // Tested after the ending is gone, because "..ay" leaves "." behind. As a default folder these
  // two names would mean the current folder or its parent.
  if (input == "." || input == "..") return std::string();
  return std::string(input);
}

UnpackOutcome RunUnpackBytes(std::string_view bytes, std::string_view name,
                             const UnpackOptions& options, UnpackFolder& folder) {
  try {
    return Unpack(bytes, name, options, folder);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  return {std::string(kProgram) + "out of memory\n", false};
}

UnpackOutcome RunUnpack(const UnpackOptions& options, UnpackFolder& folder) {
  const WholeFile input =
      ReadWholeFile(options.input, static_cast<std::uint64_t>(kMaxUnpackInputBytes));
  if (input.problem == WholeFileProblem::kTooLarge) {
    return {std::string(kProgram) + options.input + " is larger than " +
                std::to_string(kMaxUnpackInputBytes) + " bytes, more than any .ay file\n",
            false};
  }
  if (!input.ok()) {
    return {IoFailureLine("cannot read", options.input, UnreadableReason(input)), false};
  }
  return RunUnpackBytes(input.bytes, UnpackName(options.input), options, folder);
}

// Without -o the folder takes the bare name: "music/Tune.ay" is unpacked into "Tune" in the
// current folder, not beside the input.
UnpackOutcome RunUnpackOnDisk(const UnpackOptions& options) {
  const std::string name = UnpackName(options.input);
  DiskUnpackFolder folder(options.folder.empty() ? name : options.folder);
  return RunUnpack(options, folder);
}

}  // namespace kestrune
