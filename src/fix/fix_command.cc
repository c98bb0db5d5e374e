/*
 * Runs the fix command over its inputs: each file is read and planned as the walk reaches it,
 * measured in a child process when there is something to mend, then written and reported. RunFix
 * feeds the inputs to Run::Add, and Run::End waits for the children and gives the exit status.
 * Children may finish in any order, but reports leave in the order of the inputs, held in a queue
 * of Pending items. Each item passes once through Finish, which writes the file, counts it and
 * makes its report.
 */
#include "fix/fix_command.h"

#include <sys/stat.h>

#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <utility>

#include "check/inspect/check_input.h"
#include "check/inspect/input_walk.h"
#include "check/jobs/isolated_jobs.h"
#include "fix/file_mend.h"
#include "fix/mend_job.h"
#include "fix/mend_report.h"
#include "fix/replace_file.h"
#include "fix/sound_stream.h"
#include "io/file_access.h"

namespace kestrune::fix {
namespace {

// A path that stat cannot reach counts as no folder, so an -o target that does not exist yet is
// taken as a file name.
bool IsFolder(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Where an input goes under -o's folder: its path under the first folder argument it lies in
// (as the walk joins them), so that a collection keeps its tree; a file named by itself, its
// name alone.
std::string PathUnderOutput(const std::string& path, const std::vector<std::string>& folders) {
  for (const std::string& folder : folders) {
    // The slash keeps "music" from matching "music2/a.ay". With the folder "music", "music/x/a.ay"
    // becomes "x/a.ay". back() needs a folder that is not empty, which holds because RunFix lists
    // only paths that stat accepted.
    const std::string prefix = folder.back() == '/' ? folder : folder + '/';
    if (path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0) {
      return path.substr(prefix.size());
    }
  }
  return BaseName(path);
}

// Why a child ended without a result, for the report.
std::string ChildFailure(const check::JobOutcome& outcome) {
  std::string why = "the emulation's child process ended without a result";
  if (outcome.kind == check::JobOutcome::Kind::kNotRun) return "no child process could be made";
  if (outcome.signal != 0) why += " (signal " + std::to_string(outcome.signal) + ")";
  if (outcome.exitStatus != 0) why += " (exit status " + std::to_string(outcome.exitStatus) + ")";
  const std::string_view errors(outcome.errors);
  // Only the first line of the child's error output is quoted, which keeps the reason to one line.
  if (!errors.empty()) why += ": " + std::string(errors.substr(0, errors.find('\n')));
  return why;
}

// One input on its way: read and planned at once, finished when its child has measured it.
struct Pending {
  std::string path;
  check::FileReport report;  // the bytes and the inspection
  FileMend mend;
  MendDisposal disposal;
  std::string text;  // the report, once finished
  bool done = false;
};

// Owns the items from Add until their reports are written. Call Add for each input, then End once;
// the options and the writer are kept by reference and must outlive it.
class Run {
 public:
  Run(const FixOptions& options, const OutputWriter& write, int files_hint,
      std::vector<std::string> folders)
      : options_(options),
        write_(write),
        jobs_(options.jobs > 0 ? options.jobs : check::ProcessorCount(), std::chrono::minutes(10)),
        one_file_output_(!options.output.empty() && files_hint == 1 && !IsFolder(options.output)),
        folders_(std::move(folders)) {}

  void Add(check::CheckInput input) {
    // Each item is allocated by itself, so its address holds while the queue grows and shrinks;
    // the job's callback relies on that.
    auto& item = *items_.emplace_back(std::make_unique<Pending>());
    item.path = input.path;
    item.disposal.dryRun = options_.dryRun;
    if (input.script) {
      item.disposal.failure = "a description script, not an .ay file: build it with kestrune";
      Finish(item);
      return;
    }
    item.report = check::CheckOne(input);
    if (!item.report.inspection) {
      const check::Finding& finding = item.report.findings.front();
      item.disposal.failure =
          std::string(finding.rule().code) + (finding.detail.empty() ? "" : ": " + finding.detail);
      Finish(item);
      return;
    }
    const check::Inspection& input_file = *item.report.inspection;
    MendPlan plan = PlanMend(input_file, options_.mend);
    // There is nothing to emulate here, so no child is started and FinishMend settles the outcome
    // from an empty Measured.
    if (plan.blocked || (plan.timed.empty() && !plan.layoutMends)) {
      item.mend = FinishMend(input_file, std::move(plan), Measured{}, options_.mend);
      Finish(item);
      return;
    }
    const auto songs = static_cast<long>(input_file.read.file->songs.size());
    Pending* target = &item;
    // The callback may run after Add has returned, so it holds the plan by shared ownership
    // instead of referring to a local.
    auto shared_plan = std::make_shared<MendPlan>(std::move(plan));
    // One minute and another for each song: a file with 3 songs gets 240 seconds.
    const std::chrono::seconds time_limit(60 + 60 * songs);
    auto done = [this, target, shared_plan](check::JobOutcome outcome) {
      // A job that finished but whose text does not decode is a failure as well, and is reported
      // through ChildFailure.
      const std::optional<Measured> measured = outcome.kind == check::JobOutcome::Kind::kFinished
                                                   ? DecodeMeasured(outcome.result)
                                                   : std::nullopt;
      if (!measured) {
        target->mend.plan = *shared_plan;
        target->mend.outcome = MendOutcome::kFailed;
        target->mend.failure = outcome.kind == check::JobOutcome::Kind::kTimedOut
                                   ? "the emulation did not finish within its time limit"
                                   : ChildFailure(outcome);
      } else {
        target->mend =
            FinishMend(*target->report.inspection, *shared_plan, *measured, options_.mend);
      }
      Finish(*target);
    };
    // A fresh run of the program where there is a path to it, so that the proof depends on
    // the file alone; else a copy of this process.
    if (!options_.program.empty()) {
      jobs_.SubmitFresh(MendJobChild(options_.program, *item.report.bytes, options_.mend),
                        std::move(done), time_limit);
    } else {
      // The job reads the bytes through `target`, so the item's report must stay until Finish,
      // which the callback reaches only with the outcome in hand.
      jobs_.Submit(
          [target, mend = options_.mend]() { return MeasureMendJob(*target->report.bytes, mend); },
          std::move(done), time_limit);
    }
    Flush();
  }

  int End() {
    // Waiting comes first: it lets the last callbacks finish their items, which settles the tally
    // and all_good_ before they are read.
    jobs_.WaitForAll();
    Flush();
    if (!options_.json && tally_.files > 1) Write(SummaryLine(tally_, options_.dryRun));
    // Tested after the summary, whose own write may be the one that fails.
    if (!output_ok_) return kFixProblem;
    return all_good_ ? kFixGood : kFixProblem;
  }

 private:
  void Dispose(Pending& item) {
    // An input that already failed, such as a script or an unreadable file, is never written.
    if (options_.dryRun || !item.disposal.failure.empty()) return;
    const bool mended = item.mend.outcome == MendOutcome::kMended;
    const bool nothing = item.mend.outcome == MendOutcome::kNothingToMend;
    // In place, only a mended file is touched; one with nothing to mend stays as it is and gets no
    // backup.
    if (options_.inPlace) {
      if (!mended) return;
      const std::string backup = options_.backup ? item.path + ".orig" : std::string();
      if (auto failure =
              ReplaceFile(item.path, *item.report.bytes, item.mend.image.bytes, backup)) {
        item.disposal.failure = *failure;
        return;
      }
      item.disposal.written = item.path;
      item.disposal.backup = backup;
      return;
    }
    // Under -o, a file with nothing to mend is written too, with its input bytes, so the output
    // holds it beside the mended ones. Other outcomes write nothing.
    if (options_.output.empty() || (!mended && !nothing)) return;
    std::string target = options_.output;
    if (!one_file_output_) {
      const std::string under = PathUnderOutput(item.path, folders_);
      // The input's subfolders must exist under the output before the file can be created there:
      // "x/a.ay" needs "x" first.
      if (auto failure = MakeFolders(options_.output, FolderOfPath(under))) {
        item.disposal.failure = options_.output + "/" + under + ": " + *failure;
        return;
      }
      target += "/" + under;
    }
    const std::string_view bytes =
        mended ? std::string_view(item.mend.image.bytes) : std::string_view(*item.report.bytes);
    if (auto failure = WriteNewFile(target, bytes)) {
      item.disposal.failure = target + ": " + *failure;
      return;
    }
    // Set only after the write succeeded, so the report names no file that was not written.
    item.disposal.written = target;
  }

  // Dispose comes first, because a failed write changes the tally, the exit status and the report
  // alike.
  void Finish(Pending& item) {
    Dispose(item);
    tally_.Add(item.mend, item.disposal);
    const bool good = item.disposal.failure.empty() && item.mend.Good();
    all_good_ = all_good_ && good;
    // Quiet leaves out only the files that were good and needed no mend; mended files and problems
    // are still reported.
    const bool say = !options_.quiet || !good || item.mend.outcome == MendOutcome::kMended;
    if (say && options_.json) {
      AppendMendJson(item.text, item.path, item.mend, item.disposal);
    } else if (say) {
      AppendMendText(item.text, item.path, item.mend, item.disposal);
    }
    item.done = true;
    // The bytes and the inspection are no longer needed: a long run keeps only its reports.
    item.report = check::FileReport();
    // Released only now, after Dispose has written the bytes and the report text is made.
    item.mend.image.bytes.clear();
    // Must stay the last step: it may remove this very item from the queue, after which `item`
    // refers to nothing.
    Flush();
  }

  // Writes the reports of the inputs that are finished, up to the first that is not.
  void Flush() {
    // If the second input finishes before the first, its text waits here until the first is done.
    while (!items_.empty() && items_.front()->done) {
      Write(items_.front()->text);
      items_.pop_front();
    }
  }

  void Write(std::string_view text) {
    if (text.empty() || !output_ok_) return;
    // After the first failed write nothing more is sent, and End turns the lasting false into
    // kFixProblem.
    output_ok_ = write_(text);
  }

  const FixOptions& options_;
  const OutputWriter& write_;
  check::IsolatedJobs jobs_;
  const bool one_file_output_;
  const std::vector<std::string> folders_;  // the arguments that are folders, in their order
  std::deque<std::unique_ptr<Pending>> items_;
  MendTally tally_;
  bool all_good_ = true;
  bool output_ok_ = true;
};

}  // namespace

// A target that is not a folder fits only one input that is itself no folder; two files, or one
// folder, give the message.
std::optional<std::string> OutputTargetProblem(const FixOptions& options) {
  if (options.output.empty() || IsFolder(options.output)) return std::nullopt;
  if (options.inputs.size() == 1 && !IsFolder(options.inputs.front())) return std::nullopt;
  return "-o " + options.output + ": no folder, and it is to take several files";
}

int RunFix(const FixOptions& options, const OutputWriter& write) {
  // -o names a file only for a single input that is no folder.
  const int files_hint = options.inputs.size() == 1 && !IsFolder(options.inputs.front()) ? 1 : 2;
  // Collected before the walk, in the order of the arguments, because PathUnderOutput takes the
  // first folder that matches.
  std::vector<std::string> folders;
  for (const std::string& input : options.inputs) {
    if (IsFolder(input)) folders.push_back(input);
  }
  Run run(options, write, files_hint, std::move(folders));
  check::WalkInputs(options.inputs, [&](check::CheckInput input) { run.Add(std::move(input)); });
  return run.End();
}

}  // namespace kestrune::fix
