/*
 * Fingerprints the songs of all inputs on several threads, groups those with equal hashes, and
 * formats the groups as text or JSON. The threads share an atomic counter and a vector with one
 * slot per input, so they need no lock. Grouping happens on the calling thread after the joins and
 * walks the slots in input order, which makes the result independent of which thread finished
 * first.
 */
#include "check/length/duplicate_songs.h"

#include <atomic>
#include <thread>
#include <unordered_map>

#include "check/inspect/check_input.h"
#include "check/inspect/input_walk.h"
#include "check/jobs/isolated_jobs.h"
#include "check/length/heard_fingerprint.h"
#include "check/length/song_image.h"
#include "check/report/append_format.h"

namespace kestrune::check {
namespace {

struct Fingerprinted {
  int song = 0;
  length::HeardFingerprint fingerprint;
};

// The fingerprints of the sounding songs of one input.
std::vector<Fingerprinted> FingerprintFile(const CheckInput& input, const CheckOptions& options,
                                           std::uint32_t frames) {
  std::vector<Fingerprinted> out;
  const FileReport report = CheckOne(input);
  if (!report.inspection) return out;
  for (int song = 0; song < report.SongCount(); ++song) {
    const std::optional<length::SongImage> image = SongImageOf(*report.inspection, song);
    if (!image) continue;
    const length::HeardFingerprint fingerprint =
        length::FingerprintOf(*image, frames, kMaxLeadingSilence, options.frameTstates);
    // Songs skipped in this loop are missing from the count of sounding songs too, as that counts
    // only what is returned here.
    if (fingerprint.sounds) out.push_back(Fingerprinted{song, fingerprint});
  }
  return out;
}

}  // namespace

DuplicatesRun FindDuplicateSongs(const CheckOptions& options) {
  std::vector<CheckInput> inputs;
  WalkInputs(options.paths, [&](CheckInput input) { inputs.push_back(std::move(input)); });
  const std::uint32_t frames =
      options.compareFrames > 0 ? options.compareFrames : kDefaultFingerprintFrames;
  // Sized in full before the threads start, so no slot moves while another thread writes to its
  // own.
  std::vector<std::vector<Fingerprinted>> found(inputs.size());
  std::atomic<std::size_t> next{0};
  const auto work = [&]() {
    // Each next++ hands out an index once. With three inputs and two threads, one may do 0 and 2
    // while the other does 1; then they draw 3 and 4 and stop.
    for (std::size_t i = next++; i < inputs.size(); i = next++) {
      found[i] = FingerprintFile(inputs[i], options, frames);
    }
  };
  const int threads = std::max(1, options.jobs > 0 ? options.jobs : ProcessorCount());
  std::vector<std::thread> workers;
  // Counts from 1 because the calling thread works too: four jobs start three threads, and one job
  // starts none.
  for (int t = 1; t < threads; ++t) workers.emplace_back(work);
  work();
  // `found` may be read only after these joins, which also make the workers' writes visible here.
  for (std::thread& worker : workers) worker.join();

  DuplicatesRun run;
  run.files = inputs.size();
  std::unordered_map<std::uint64_t, std::size_t> groupOf;  // fingerprint -> index in `all`
  std::vector<std::vector<DuplicateSong>> all;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    for (const Fingerprinted& song : found[i]) {
      ++run.songs;
      // all.size() is the index a new group would get; emplace ignores it when the hash is already
      // known. Hashes A, B, A give the indices 0, 1 and 0, so groups stand in the order of their
      // first songs.
      const auto [at, added] = groupOf.emplace(song.fingerprint.hash, all.size());
      if (added) all.emplace_back();
      all[at->second].push_back(DuplicateSong{inputs[i].path, song.song, song.fingerprint.offset});
    }
    // Frees this input's fingerprints once they are grouped.
    found[i] = {};
  }
  for (std::vector<DuplicateSong>& group : all) {
    // A song alone in its group is dropped here but has been counted in run.songs.
    if (group.size() > 1) run.groups.push_back(std::move(group));
  }
  return run;
}

std::string DuplicatesReport(const DuplicatesRun& run, bool json) {
  std::string out;
  for (const std::vector<DuplicateSong>& group : run.groups) {
    if (json) {
      out += "{\"songs\": [";
      for (std::size_t i = 0; i < group.size(); ++i) {
        out += i == 0 ? "{\"file\": " : ", {\"file\": ";
        AppendJsonString(out, group[i].file);
        out += ", \"song\": " + std::to_string(group[i].song) + "}";
      }
      // The offsets run parallel to the songs: the second number belongs to the second song.
      out += "], \"offset_frames\": [";
      for (std::size_t i = 0; i < group.size(); ++i) {
        if (i > 0) out += ", ";
        out += std::to_string(group[i].offset);
      }
      out += "]}\n";
      continue;
    }
    out += "same music:";
    for (std::size_t i = 0; i < group.size(); ++i) {
      out += i == 0 ? " " : ", ";
      AppendPrintable(out, group[i].file);
      out += ':';
      AppendDecimal(out, group[i].song);
      out += " (from frame ";
      AppendDecimal(out, group[i].offset);
      out += ')';
    }
    out += '\n';
  }
  // Only the text report has the closing counts; as JSON, a run without groups gives an empty
  // string.
  if (!json) {
    AppendGrouped(out, run.files);
    out += run.files == 1 ? " file, " : " files, ";
    AppendGrouped(out, run.songs);
    out += run.songs == 1 ? " sounding song: " : " sounding songs: ";
    AppendGrouped(out, run.groups.size());
    out += run.groups.size() == 1 ? " group of the same music\n" : " groups of the same music\n";
  }
  return out;
}

}  // namespace kestrune::check
