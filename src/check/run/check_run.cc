#include "check/run/check_run.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <memory>
#include <system_error>

#include "check/inspect/check_input.h"
#include "check/inspect/input_walk.h"
#include "check/report/json_report.h"
#include "check/report/text_report.h"

namespace kestrune::check {
namespace {

// Output is handed on in pieces of about this size.
constexpr std::size_t kOutputPiece = 256 * 1024;
// At most this many files wait for their songs' checks before the run waits for them: the
// memory of a run stays bounded however many files it covers.
constexpr std::size_t kMaxWaitingFiles = 256;

class Run {
 public:
  Run(const CheckOptions& options, const std::vector<SongChecks*>& parts, const OutputWriter& write)
      : options_(options), parts_(parts), write_(write) {
    out_.reserve(kOutputPiece + 64 * 1024);
  }

  int Go() {
    WalkInputs(options_.paths, [&](CheckInput input) { Add(std::move(input)); });
    while (!waiting_.empty()) {
      WaitForSomething();
      WriteFinished();
    }
    if (!options_.json && WantsSummary()) AppendSummary(totals_, out_);
    Flush();
    return errors_ || !written_ ? 1 : 0;
  }

 private:
  void Add(CheckInput input) {
    auto report = std::make_unique<FileReport>(CheckOne(input));
    for (SongChecks* part : parts_) part->Start(*report);
    waiting_.push_back(std::move(report));
    WriteFinished();
    while (waiting_.size() > kMaxWaitingFiles) {
      WaitForSomething();
      WriteFinished();
    }
  }

  bool Busy(const FileReport& report) const {
    for (const SongChecks* part : parts_) {
      if (part->Pending(report)) return true;
    }
    return false;
  }

  void WaitForSomething() {
    for (SongChecks* part : parts_) {
      if (part->Pending(*waiting_.front())) {
        part->WaitForOne();
        return;
      }
    }
  }

  // Writes the reports at the front whose checks have all ended, in input order.
  void WriteFinished() {
    while (!waiting_.empty() && !Busy(*waiting_.front())) {
      FileReport& report = *waiting_.front();
      // The parts' findings came in as their children ended: in song order, and within a song
      // in the table's, whatever the order of the ends.
      std::stable_sort(report.findings.begin(), report.findings.end(),
                       [](const Finding& a, const Finding& b) {
                         return a.song != b.song ? a.song < b.song : a.kind < b.kind;
                       });
      DropLengthsOfRefusedSongs(report);
      totals_.Count(report);
      if (WorstSeverity(report) == Severity::kError) errors_ = true;
      if (!options_.quiet || WorstSeverity(report)) {  // -q: only the files with findings
        // Written out song by song when large: a file's songs may all show one long text.
        const SongAppended flush_when_full = [this] {
          if (out_.size() >= kOutputPiece) Flush();
        };
        if (options_.json) {
          AppendJsonReport(report, out_, flush_when_full);
        } else {
          AppendTextReport(report, options_.hints, out_, flush_when_full);
        }
      }
      waiting_.pop_front();
      if (out_.size() >= kOutputPiece) Flush();
    }
  }

  // The length search runs a song as libgme starts it; a song that libgme refused to start, as
  // its play check found, has no such length: it is reported as not measured, for that finding.
  static void DropLengthsOfRefusedSongs(FileReport& report) {
    const std::size_t songs = std::min(report.play.size(), report.lengths.size());
    for (std::size_t song = 0; song < songs; ++song) {
      if (report.play[song].outcome == SongPlay::Outcome::kRefused) report.lengths[song].reset();
    }
  }

  void Flush() {
    if (!out_.empty() && !write_(out_)) written_ = false;
    out_.clear();
  }

  // A summary is wanted for several files: more than one path, or a folder.
  bool WantsSummary() const {
    if (options_.paths.size() != 1) return true;
    std::error_code error;
    return std::filesystem::is_directory(options_.paths.front(), error);
  }

  const CheckOptions& options_;
  const std::vector<SongChecks*>& parts_;
  const OutputWriter& write_;
  std::deque<std::unique_ptr<FileReport>> waiting_;
  std::string out_;
  RunTotals totals_;
  bool errors_ = false;
  bool written_ = true;
};

}  // namespace

int RunCheck(const CheckOptions& options, const std::vector<SongChecks*>& parts,
             const OutputWriter& write) {
  return Run(options, parts, write).Go();
}

}  // namespace kestrune::check
