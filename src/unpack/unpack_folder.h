// Where the script and block files of an unpacked file go: a folder on disk, or memory.
#ifndef KESTRUNE_UNPACK_UNPACK_FOLDER_H_
#define KESTRUNE_UNPACK_UNPACK_FOLDER_H_

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/byte_stream.h"
#include "base/status.h"
#include "builder/block_files.h"
#include "builder/block_files.h"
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

  // Makes `bytes` the whole content of `name`. A failed write leaves the name as it was: no
  // half-written file, and no temporary file behind.
  virtual Status Write(std::string_view name, std::string_view bytes) = 0;

  // Removes `name`, a file that Write made; used to take back a run that failed half-way.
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
  Status Write(std::string_view name, std::string_view bytes) override;
  void Remove(std::string_view name) override;
  std::string Show(std::string_view name) const override { return JoinFolder(path_, name); }
  Result<std::unique_ptr<ByteSource>> OpenScript(std::string_view name) override;
  BlockFileSource& BlockFiles() override { return blocks_; }

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  FolderBlockFiles blocks_;
  bool created_ = false;
};

// A folder in memory, for tests and the fuzz target.
class MemoryUnpackFolder : public UnpackFolder {
 public:
  std::string Describe() const override { return "memory"; }
  Result<EntryState> Look(std::string_view name) override;
  Status Write(std::string_view name, std::string_view bytes) override;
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

  const std::map<std::string, std::string, std::less<>>& files() const { return files_; }
  std::map<std::string, std::string, std::less<>>& files() { return files_; }

 private:
  std::map<std::string, std::string, std::less<>> files_;
  std::vector<std::string> others_;
  std::string unseen_;
  std::string failing_;
  BlockFileViews blocks_;  // views of files_, made by BlockFiles()
};

// Whether `name` is one that kestrune-unpack makes: 1 to 255 bytes of ASCII letters, digits,
// "-", "_" and ".", not "." or "..", so that it names a file inside the folder on every system.
bool IsPlainFileName(std::string_view name);

// The files of `plan` (its block files, then `script_name`) that already exist in `folder`: one
// report line for each. Without `force` every existing file is one; with it, only those that are
// not plain files (folders, links, devices), which are never replaced. A name that cannot be
// looked at ends the list with the line that says why; the names after it would fail alike.
std::vector<std::string> BlockingFiles(const UnpackPlan& plan, std::string_view script_name,
                                       UnpackFolder& folder, bool force);

// Writes the block files of `plan` and then the script, as `script_name`, into `folder`: a run
// that fails or is interrupted part-way never leaves a script that names a missing block. When a
// write fails, the files that this call made anew are removed again, and *failed_name is the
// file that failed. REQUIRES: BlockingFiles(...) was empty.
Status WriteUnpacked(const UnpackPlan& plan, std::string_view script_name, UnpackFolder& folder,
                     std::string* failed_name);

}  // namespace kestrune

#endif  // KESTRUNE_UNPACK_UNPACK_FOLDER_H_
