// Where the script and block files of an unpacked file go: a folder on disk, or memory.
#ifndef KESTRUNE_UNPACK_UNPACK_FOLDER_H_
#define KESTRUNE_UNPACK_UNPACK_FOLDER_H_

#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/byte_stream.h"
#include "base/status.h"
#include "builder/block_files.h"
#include "io/staged_file.h"
#include "unpack/unpack_plan.h"

namespace kestrune {

enum class EntryState {
  kAbsent,       // nothing of that name
  kRegularFile,  // a plain file, which --force may replace
  kOther,        // a folder, link or device: never replaced
};

// A folder that files are written into by name. Names are plain file names, never paths.
class UnpackFolder {
 public:
  virtual ~UnpackFolder() = default;

  // Whether the folder can take the files, as far as can be seen without changing anything:
  // fails when its name is taken by something that is no folder or cannot be looked at (a loop
  // of links, a folder on the way that may not be searched). A missing folder passes.
  virtual Status Inspect() { return Status(); }
  // Makes the folder ready for writing, just before the first file is written.
  virtual Status Prepare() { return Status(); }
  // Takes back what Prepare made, when the run wrote nothing after all.
  virtual void Abandon() {}
  // How reports name the folder.
  virtual std::string Describe() const = 0;

  // What `name` is; fails when it cannot be looked at, as when the folder may not be searched.
  virtual Result<EntryState> Look(std::string_view name) = 0;

  // Writes `bytes` whole to a temporary file for `name`, which nothing sees under that name
  // until Place. A failed write leaves no temporary file behind.
  virtual Status Stage(std::string_view name, std::string_view bytes) = 0;
  // Puts the file staged for `name` under its name: only where the name is free, or with
  // kReplaceRegular also over a plain file, and never through or over a link, folder or device.
  // Checked and done in one step, so that nothing that comes under the name after an earlier
  // look is written through or replaced. kTaken leaves the staged file staged.
  virtual Result<Placed> Place(std::string_view name, Placement placement) = 0;
  // Removes the temporary file staged for `name`, if there is one.
  virtual void Discard(std::string_view name) = 0;
  // Whether `name` in the folder is the file at `path` itself.
  virtual bool IsFile(std::string_view /*name*/, std::string_view /*path*/) { return false; }

  // Removes `name`, a file that Place made; used to take back a run that failed half-way.
  virtual void Remove(std::string_view name) = 0;

  // How reports name the file `name`, e.g. "tune/tune.ini".
  virtual std::string Show(std::string_view name) const = 0;

  // The file `name` read back as a script, and the files of the folder as the build reads
  // block files, for building what was written.
  virtual Result<std::unique_ptr<ByteSource>> OpenScript(std::string_view name) = 0;
  virtual BlockFileSource& BlockFiles() = 0;
};

// The path of the file `name` in `folder`: `name` alone for "" and ".", else the two joined by
// a "/" (which Windows takes as well).
std::string JoinFolder(std::string_view folder, std::string_view name);

// Block files in a folder on disk, named relative to it.
class FolderBlockFiles : public BlockFileSource {
 public:
  // `folder` as JoinFolder takes it.
  explicit FolderBlockFiles(std::string folder) : folder_(std::move(folder)) {}
  Result<std::uint64_t> Measure(std::string_view name) override;
  Status CopyTo(std::string_view name, std::uint64_t measured_size, ByteSink& out) override;

 private:
  std::string folder_;
  DiskBlockFiles disk_;
};

// A folder on disk, made by Prepare when it is missing (the folder that holds it must exist) and
// removed by Abandon when Prepare made it and it is still empty.
// Every file goes through OutputFile: written to a temporary file beside it and renamed over
// it once complete, and the temporary file removed when the run fails or is interrupted.
class DiskUnpackFolder : public UnpackFolder {
 public:
  explicit DiskUnpackFolder(std::string path) : path_(std::move(path)), blocks_(path_) {}

  Status Inspect() override;
  // Fails when the folder cannot be made or its name is taken by something that is no folder.
  Status Prepare() override;
  void Abandon() override;
  std::string Describe() const override { return path_; }

  Result<EntryState> Look(std::string_view name) override;
  Status Stage(std::string_view name, std::string_view bytes) override;
  Result<Placed> Place(std::string_view name, Placement placement) override;
  void Discard(std::string_view name) override;
  bool IsFile(std::string_view name, std::string_view path) override;
  void Remove(std::string_view name) override;
  std::string Show(std::string_view name) const override { return JoinFolder(path_, name); }
  Result<std::unique_ptr<ByteSource>> OpenScript(std::string_view name) override;
  BlockFileSource& BlockFiles() override { return blocks_; }

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  FolderBlockFiles blocks_;
  bool created_ = false;
  std::map<std::string, std::unique_ptr<StagedFile>, std::less<>> staged_;
};

// A folder in memory, for tests and the fuzz target.
class MemoryUnpackFolder : public UnpackFolder {
 public:
  std::string Describe() const override { return "memory"; }
  Result<EntryState> Look(std::string_view name) override;
  Status Stage(std::string_view name, std::string_view bytes) override;
  Result<Placed> Place(std::string_view name, Placement placement) override;
  void Discard(std::string_view name) override;
  bool IsFile(std::string_view name, std::string_view path) override { return name == path; }
  void Remove(std::string_view name) override;
  std::string Show(std::string_view name) const override { return std::string(name); }
  Result<std::unique_ptr<ByteSource>> OpenScript(std::string_view name) override;
  BlockFileSource& BlockFiles() override;

  // A name that Look reports as kOther.
  void PutOther(std::string name) { others_.push_back(std::move(name)); }
  // The name that Look fails on, with access denied; empty for none.
  void FailLookOf(std::string name) { unseen_ = std::move(name); }
  // The name whose write fails, with a full disk; empty for none.
  void FailWriteOf(std::string name) { failing_ = std::move(name); }
  // The files that are staged and not placed.
  const std::map<std::string, std::string, std::less<>>& staged() const { return staged_; }

  const std::map<std::string, std::string, std::less<>>& files() const { return files_; }
  std::map<std::string, std::string, std::less<>>& files() { return files_; }

 private:
  std::map<std::string, std::string, std::less<>> files_;
  std::map<std::string, std::string, std::less<>> staged_;
  std::vector<std::string> others_;
  std::string unseen_;
  std::string failing_;
  MappedBlockFiles<std::string> blocks_{files_};  // the files as they are, without copies
};

// Whether `name` is one that kestrune-unpack makes: 1 to 255 bytes of ASCII letters, digits,
// "-", "_" and ".", not "." or "..", so that it names a file inside the folder on every system.
bool IsPlainFileName(std::string_view name);

// The files of `plan` (its block files, then `script_name`) that already exist in `folder`: one
// report line for each. Without `force` every existing file is one; with it, only those that are
// not plain files (folders, links, devices), which are never replaced, and the file at `input`
// itself, which the run reads. A name that cannot be looked at ends the list with the line that
// says why; the names after it would fail alike.
std::vector<std::string> BlockingFiles(const UnpackPlan& plan, std::string_view script_name,
                                       UnpackFolder& folder, bool force,
                                       std::string_view input = {});

// What WriteUnpacked did.
struct UnpackWriting {
  Status failure;          // an I/O failure: then nothing of the run stays but `replaced`
  std::string failedName;  // the file that failed, or that was found taken
  std::string taken;       // the report line of a name found taken when it was placed
  std::vector<std::string> replaced;  // plain files that --force replaced, in order
  bool ok() const { return failure.ok() && taken.empty(); }
};

// Writes every block file of `plan` and the script, as `script_name`, to temporary files in
// `folder`, and only when all are written puts them in place, the block files first and the
// script last, so that a failure on the way never leaves a script that names a missing block.
// A write that fails removes every temporary file and replaces nothing. A name that something
// has taken since BlockingFiles looked (a link, another run's file) stops the run: the files it
// placed anew are removed and the rest discarded. With `force` plain files are replaced.
UnpackWriting WriteUnpacked(const UnpackPlan& plan, std::string_view script_name,
                            UnpackFolder& folder, bool force);

// Whether `folder` holds what WriteUnpacked wrote for `plan`, byte for byte: the script
// `script_name`, read back on its own, and each block file as `blocks` (the folder's) serves it.
// Then kestrune builds from the folder exactly what it builds from the plan in memory. False as
// well when something cannot be read.
bool HoldsPlan(UnpackFolder& folder, std::string_view script_name, BlockFileSource& blocks,
               const UnpackPlan& plan);

// A file to write: its name in the folder and its bytes.
struct NamedBytes {
  std::string_view name;
  std::string_view bytes;
};

// Writes `files` as WriteUnpacked writes a plan's: every one to a temporary file first, then
// each put in place in the order given, so that the last one (a script) appears only once the
// files it names are there.
UnpackWriting WriteFiles(std::span<const NamedBytes> files, UnpackFolder& folder, bool force);

}  // namespace kestrune

#endif  // KESTRUNE_UNPACK_UNPACK_FOLDER_H_
