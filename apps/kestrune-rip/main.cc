// kestrune-rip: from a snapshot of a running game to a verified .ay file. The rip library does
// the work; this entry reads the files, prints what it returns, writes the outputs and picks the
// exit status.
#include <iterator>
#include <string>
#include <vector>

#include "cli/print_text.h"
#include "cli/process.h"
#include "io/io_failure.h"
#include "io/whole_file.h"
#include "kestrune-rip/rip_options.h"
#include "kestrune-rip/rip_report.h"
#include "rip/rip.h"
#include "snapshot/snapshot.h"
#include "unpack/unpack_folder.h"

namespace {

// The exit statuses are a contract: the help text in rip_options.cc spells out the same 0, 1 and
// 2, so the two change together. 1 also covers a rip that went well but whose text standard output
// could not take (see Print).
constexpr int kRipped = 0;
constexpr int kNotRipped = 1;
constexpr int kUsage = 2;

// The whole file at `path`, read as every program reads its inputs (io/whole_file.h): a FIFO or
// a device is refused, never waited for or read on.
bool ReadInputFile(const std::string& path, std::size_t limit, std::vector<std::uint8_t>& out,
                   std::string& error) {
  const kestrune::WholeFile whole = kestrune::ReadWholeFile(path, limit);
  switch (whole.problem) {
    case kestrune::WholeFileProblem::kNone:
      out.assign(whole.bytes.begin(), whole.bytes.end());
      return true;
    case kestrune::WholeFileProblem::kTooLarge:
      error = "is larger than " + std::to_string(limit) + " bytes";
      return false;
    case kestrune::WholeFileProblem::kNotRegular:
      error = "is not a regular file";
      return false;
    case kestrune::WholeFileProblem::kFolder:
      error = "cannot be read";
      return false;
    case kestrune::WholeFileProblem::kSystem:
      break;
  }
  // Only kSystem leaves the switch. The site recorded with the failure tells a file that would not
  // open from one that opened and then could not be read.
  error = whole.system.site() == static_cast<std::uint32_t>(kestrune::FailureSite::kOpenScript)
              ? "cannot be opened"
              : "cannot be read";
  return false;
}

// The snapshot's file name without its folder and extension, made a plain file name.
std::string BaseName(const std::string& path) {
  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is kept.
  // For example "games/my tune.v2.z80" becomes "my tune.v2.z80" here, "my tune.v2" once the last
  // extension is cut, and "my_tune.v2" at the end.
  std::string name = path.substr(path.find_last_of('/') + 1);
  const std::size_t dot = name.find_last_of('.');
  // A dot in first place starts the name instead of an extension, so ".z80" keeps its letters and
  // does not shrink to nothing.
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  for (char& c : name) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_' || c == '.';
    if (!plain) c = '_';
  }
  // These names cannot stand for a file or a default folder: "games/" leaves an empty name, and
  // "..z80" loses its extension and leaves ".".
  return name.empty() || name == "." || name == ".." ? "rip" : name;
}

// The ROMs of each model, 16K each: one for the 16K and 48K machines, two for the 128K, +2 and
// Pentagon, four for the +2A and +3.
std::size_t RomSize(kestrune::snapshot::Model model) {
  using kestrune::snapshot::Model;
  switch (model) {
    case Model::k16:
    case Model::k48:
      return 16384;
    case Model::kPlus2A:
    case Model::kPlus3:
      return 65536;
    default:
      return 32768;
  }
}

// The caller's status holds only if the text could be printed; otherwise the run counts as failed,
// even for --help.
int Print(const std::string& text, int status) {
  return kestrune::PrintAskedFor(text) ? status : kNotRipped;
}

std::string Parts() {
  return "kestrune-rip " KESTRUNE_VERSION
         " (snapshots with libspectrum, the machine with libz80ex, verification on the players' "
         "machine)\n";
}

}  // namespace

// The snapshot is read before the ROM image, since its model decides the size the image must have.
// The target names are looked at only after a successful rip, and the files are written last, so a
// refusal at an earlier step returns before any of them is written.
int main(int argc, char** argv) {
  using kestrune::rip::RipArguments;
  const std::vector<std::string> arguments = kestrune::StartProgram(argc, argv);
  const RipArguments parsed =
      kestrune::rip::ParseRipArguments(kestrune::ArgumentsAfterName(arguments));
  switch (parsed.action) {
    case RipArguments::Action::kHelp:
      return Print(kestrune::rip::RipHelpText(), kRipped);
    case RipArguments::Action::kVersion:
      return Print(Parts(), kRipped);
    case RipArguments::Action::kUsageError:
      kestrune::WriteStandardError("kestrune-rip: " + parsed.error + "\n" +
                                   kestrune::rip::RipUsageText());
      return kUsage;
    case RipArguments::Action::kRip:
      break;
  }
  const std::string& path = parsed.snapshot;
  std::vector<std::uint8_t> bytes;
  std::string error;
  if (!ReadInputFile(path, kestrune::snapshot::kMaxSnapshotBytes, bytes, error)) {
    return Print("kestrune-rip: " + path + ": the snapshot " + error + "\n", kNotRipped);
  }
  const kestrune::snapshot::SnapshotRead read = kestrune::snapshot::ReadSnapshot(bytes, path);
  if (!read.ok) {
    return Print("kestrune-rip: " + path + ": unreadable snapshot: " + read.error + "\n",
                 kNotRipped);
  }
  kestrune::rip::RipOptions options = parsed.options;
  if (!parsed.romPath.empty()) {
    // 65536 is the largest size RomSize gives, so this limit only keeps oversized files out; an
    // image too big or too small for its model, such as 32768 bytes for a 48K machine, is caught
    // by the comparison below.
    if (!ReadInputFile(parsed.romPath, 65536, options.rom, error)) {
      return Print("kestrune-rip: " + parsed.romPath + ": the ROM image " + error + "\n",
                   kNotRipped);
    }
    const std::size_t expected = RomSize(read.snapshot.model);
    if (options.rom.size() != expected) {
      return Print("kestrune-rip: " + parsed.romPath + ": a ROM image of the " +
                       std::string(kestrune::snapshot::ModelName(read.snapshot.model)) + " holds " +
                       std::to_string(expected) + " bytes, this one " +
                       std::to_string(options.rom.size()) + "\n",
                   kNotRipped);
    }
  }
  const kestrune::rip::RipOutcome outcome = kestrune::rip::Rip(read.snapshot, options);
  std::string report = parsed.json ? kestrune::rip::FindingsJson(path, read.snapshot, outcome)
                                   : kestrune::rip::FindingsText(read.snapshot, outcome);
  if (!outcome.ok) {
    // The JSON object already carries the refusal as its "reason", so only the text report gets
    // this line.
    if (!parsed.json) report += "kestrune-rip: " + path + ": not ripped: " + outcome.refusal + "\n";
    return Print(report, kNotRipped);
  }

  const std::string name = BaseName(path);
  kestrune::DiskUnpackFolder folder(parsed.folder.empty() ? name : parsed.folder);
  std::vector<std::pair<std::string, std::string>> files;
  // An ok outcome must carry a plan: it is dereferenced here without a test. The list's order is
  // kept all the way to WriteFiles, which is why the script and then the .ay come after the
  // blocks.
  for (const auto& block : outcome.plan->blocks) files.emplace_back(block.fileName, block.bytes);
  files.emplace_back(name + ".ini", outcome.script);
  files.emplace_back(name + ".ay", outcome.ay);
  std::string failure;
  kestrune::Status status = folder.Inspect();
  if (status.ok()) {
    for (const auto& [file, content] : files) {
      // All names are looked at before the folder is prepared, so a clash with the last file stops
      // the run as early as one with the first. --force excuses only a regular file; kOther is
      // refused either way.
      const auto look = folder.Look(file);
      if (!look.ok()) {
        failure = folder.Show(file) + ": " + look.status().message();
      } else if (look.value() == kestrune::EntryState::kOther ||
                 (look.value() == kestrune::EntryState::kRegularFile && !parsed.force)) {
        failure = folder.Show(file) + " exists (--force replaces a plain file)";
      }
      if (!failure.empty()) break;
    }
  } else {
    failure = folder.Describe() + ": " + status.message();
  }
  if (failure.empty()) {
    status = folder.Prepare();
    if (!status.ok()) failure = folder.Describe() + ": " + status.message();
  }
  if (!failure.empty()) {
    report += "kestrune-rip: nothing written: " + failure + "\n";
    return Print(report, kNotRipped);
  }
  // Every file staged first and put in place only then, the .ay last, so that a failure or a
  // name taken during the run leaves nothing of this run behind.
  std::vector<kestrune::NamedBytes> named;
  for (const auto& [file, content] : files) named.push_back({file, content});
  const kestrune::UnpackWriting written = kestrune::WriteFiles(named, folder, parsed.force);
  for (const std::string& file : written.replaced) {
    report += "kestrune-rip: replaced " + folder.Show(file) + "\n";
  }
  if (!written.ok()) {
    if (written.replaced.empty()) folder.Abandon();
    // taken is a message ready for printing, while a failed operation gives only a name and a
    // status, which are joined here.
    failure = !written.taken.empty()
                  ? written.taken
                  : folder.Show(written.failedName) + ": " + written.failure.message();
    report += "kestrune-rip: nothing written: " + failure + "\n";
    return Print(report, kNotRipped);
  }
  if (!parsed.json) {
    report += "verified: " + std::to_string(outcome.verifiedFrames) + " frames identical\n";
    report += "wrote " + folder.Show(name + ".ini") + ", " + folder.Show(name + ".ay") + " and " +
              std::to_string(outcome.plan->blocks.size()) + " block files\n";
  }
  return Print(report, kRipped);
}
