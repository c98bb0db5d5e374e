/*
 * Puts a script and its block files into a folder, on disk or in memory, so that a run that fails
 * half-way takes back what it newly made. The bytes of each file are first staged under its name,
 * and only once all are staged does WriteFiles place them one by one. Both folder kinds keep a map
 * of staged entries that Stage fills and that Place or Discard empties. On disk, Prepare must have
 * made the folder before the first Stage, and Abandon undoes only that. HoldsPlan afterwards reads
 * the files back and compares them with the plan.
 */
#include "unpack/unpack_folder.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

#include "io/file_access.h"
#include "io/io_failure.h"
#include "io/output_file.h"
#include "io/script_file.h"

namespace kestrune {
namespace {

// The failure of a folder operation, with the message the program gives for its error.
Status FolderFailure(const std::error_code& error, [[maybe_unused]] const std::string& path,
                     FailureSite site) {
#ifdef _WIN32
  // The system's own text is used here and the path is not, hence maybe_unused on the parameter.
  return Status::Failure(FailureKind::kInOut, error.value(), error.message(),
                         static_cast<std::uint32_t>(site));
#else
  return IoFailure(error.value(), path, site);
#endif
}

// A sink that takes bytes only to compare them with what is expected.
class ComparingSink : public ByteSink {
 public:
  // Only a view is kept, so the expected bytes must outlive the sink.
  explicit ComparingSink(std::string_view expected) : expected_(expected) {}
  Status Append(std::string_view bytes) override {
    // The test of same_ comes first because substr throws once seen_ is past the end. With 5 bytes
    // expected and pieces of 4 and 3, the second compares 1 byte with 3, same_ turns false, seen_
    // becomes 7, and substr is not called again.
    same_ = same_ && expected_.substr(seen_, bytes.size()) == bytes;
    seen_ += bytes.size();
    // A mismatch is no failure of the copy: the caller has to ask Matched as well as the status.
    return Status();
  }
  // Whether the bytes were the expected ones, all of them.
  bool Matched() const { return same_ && seen_ == expected_.size(); }

 private:
  std::string_view expected_;
  std::size_t seen_ = 0;
  bool same_ = true;
};

// Whether `source`, read to its end and closed, holds exactly `expected`.
bool SourceHolds(ByteSource& source, std::string_view expected) {
  char buffer[4096];
  std::size_t seen = 0;
  for (;;) {
    const Result<std::size_t> got = source.Read(buffer, sizeof buffer);
    if (!got.ok()) return false;
    if (got.value() == 0) break;
    // A chunk that runs past the expected end meets a shorter substr and differs, so seen never
    // exceeds expected.size() and the next substr cannot throw.
    if (expected.substr(seen, got.value()) != std::string_view(buffer, got.value())) return false;
    seen += got.value();
  }
  // The loop alone would accept a file that stops early; comparing the lengths rules that out.
  return seen == expected.size() && source.Close().ok();
}

// The error value is 0 because no system call failed: the name was looked at and found to be
// something else.
Status NoFolder() {
  return Status::Failure(FailureKind::kInOut, 0, "it exists and is no folder",
                         static_cast<std::uint32_t>(FailureSite::kCreateOutput));
}

}  // namespace

bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name.size() > 255 || name == "." || name == "..") return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.';
  });
}

std::string JoinFolder(std::string_view folder, std::string_view name) {
  if (folder.empty() || folder == ".") return std::string(name);
  std::string path(folder);
  // back() needs a non-empty string, which the return above ensures. "out" and "out/" both give
  // "out/a.ini", and "/" gives "/a.ini".
  if (path.back() != '/') path.push_back('/');
  return path.append(name);
}

Status DiskUnpackFolder::Inspect() {
  std::error_code error;
  // status follows links, so a link to a folder counts as a folder.
  const std::filesystem::file_type type =
      std::filesystem::status(std::filesystem::path(path_), error).type();
  if (type == std::filesystem::file_type::directory) return Status();
  // Missing, or a folder on the way missing: Prepare makes it or says why it cannot.
  if (type == std::filesystem::file_type::not_found) return Status();
  // Tested after the type, since a missing path may set the error too and must still pass.
  if (error) return FolderFailure(error, path_, FailureSite::kCreateOutput);
  return NoFolder();
}

Status DiskUnpackFolder::Prepare() {
  KESTRUNE_RETURN_IF_ERROR(Inspect());
  std::error_code error;
  const std::filesystem::path folder(path_);
  if (std::filesystem::is_directory(folder, error)) return Status();
  // is_directory may have set the error merely because the path is missing.
  error.clear();
  // A link that leads nowhere is a name taken as well.
  if (std::filesystem::symlink_status(folder, error).type() !=
      std::filesystem::file_type::not_found) {
    // symlink_status does not follow links, so a dangling link, which Inspect passes as missing,
    // is caught here.
    return error ? FolderFailure(error, path_, FailureSite::kCreateOutput) : NoFolder();
  }
  error.clear();
  // Makes one level only. The result is false without an error when a folder has appeared there in
  // the meantime, so created_ stays false and Abandon leaves that folder alone.
  created_ = std::filesystem::create_directory(folder, error);
  if (error) return FolderFailure(error, path_, FailureSite::kCreateOutput);
  return Status();
}

void DiskUnpackFolder::Abandon() {
  if (!created_) return;
  std::error_code error;
  std::filesystem::remove(std::filesystem::path(path_), error);  // only when empty
  // A second Abandon then does nothing, even if a folder of that name has come up since.
  created_ = false;
}

Result<EntryState> DiskUnpackFolder::Look(std::string_view name) {
  std::error_code error;
  const std::string path = JoinFolder(path_, name);
  // The link itself is examined, not its target, so a link to a plain file is reported as kOther.
  const std::filesystem::file_status status =
      std::filesystem::symlink_status(std::filesystem::path(path), error);
  if (status.type() == std::filesystem::file_type::not_found) return EntryState::kAbsent;
  if (error) return FolderFailure(error, path, FailureSite::kCreateOutput);
  return status.type() == std::filesystem::file_type::regular ? EntryState::kRegularFile
                                                              : EntryState::kOther;
}

Status DiskUnpackFolder::Stage(std::string_view name, std::string_view bytes) {
  Result<std::unique_ptr<StagedFile>> file = StagedFile::Write(path_, name, bytes);
  if (!file.ok()) return std::move(file).status();
  // Staging the same name again drops the earlier StagedFile, after the new one has been written.
  staged_[std::string(name)] = std::move(file).value();
  return Status();
}

Result<Placed> DiskUnpackFolder::Place(std::string_view name, Placement placement) {
  const auto staged = staged_.find(name);
  if (staged == staged_.end()) {
    return FailUnhandled(kIoFileNotFound, FailureSite::kReplaceOutput);  // not reached
  }
  Result<Placed> placed = staged->second->Place(JoinFolder(path_, name), placement);
  // After kTaken or a failure the entry stays in the map, so the caller still has to Discard it.
  if (placed.ok() && placed.value() != Placed::kTaken) staged_.erase(staged);
  return placed;
}

void DiskUnpackFolder::Discard(std::string_view name) {
  const auto staged = staged_.find(name);
  if (staged != staged_.end()) staged_.erase(staged);
}

bool DiskUnpackFolder::IsFile(std::string_view name, std::string_view path) {
  return IsSameFile(JoinFolder(path_, name), path);
}

void DiskUnpackFolder::Remove(std::string_view name) {
  std::error_code error;
  // The error is dropped: this serves to take back a run whose own failure is already being
  // reported.
  std::filesystem::remove(std::filesystem::path(JoinFolder(path_, name)), error);
}

Result<std::unique_ptr<ByteSource>> DiskUnpackFolder::OpenScript(std::string_view name) {
  Result<std::unique_ptr<ScriptFile>> script = ScriptFile::Open(JoinFolder(path_, name));
  if (!script.ok()) return std::move(script).status();
  return std::unique_ptr<ByteSource>(std::move(script).value());
}

Result<std::uint64_t> FolderBlockFiles::Measure(std::string_view name) {
  return disk_.Measure(JoinFolder(folder_, name));
}

Status FolderBlockFiles::CopyTo(std::string_view name, std::uint64_t measured_size, ByteSink& out) {
  return disk_.CopyTo(JoinFolder(folder_, name), measured_size, out);
}

Result<EntryState> MemoryUnpackFolder::Look(std::string_view name) {
  if (name == unseen_) return FailUnhandled(kIoAccessDenied, FailureSite::kCreateOutput);
  if (std::find(others_.begin(), others_.end(), name) != others_.end()) return EntryState::kOther;
  return files_.find(name) == files_.end() ? EntryState::kAbsent : EntryState::kRegularFile;
}

Status MemoryUnpackFolder::Stage(std::string_view name, std::string_view bytes) {
  if (name == failing_) return FailUnhandled(kIoDiskFull, FailureSite::kWriteOutput);
  staged_[std::string(name)] = std::string(bytes);
  return Status();
}

Result<Placed> MemoryUnpackFolder::Place(std::string_view name, Placement placement) {
  const auto staged = staged_.find(name);
  if (staged == staged_.end()) return FailUnhandled(kIoFileNotFound, FailureSite::kReplaceOutput);
  const bool other = std::find(others_.begin(), others_.end(), name) != others_.end();
  const auto file = files_.find(name);
  const bool exists = file != files_.end();
  // Decided before anything is moved, so the staged bytes are still whole after kTaken.
  if (other || (exists && placement != Placement::kReplaceRegular)) return Placed::kTaken;
  if (exists) {
    file->second = std::move(staged->second);
    staged_.erase(staged);
    return Placed::kReplaced;
  }
  files_.insert(staged_.extract(staged));  // the staged entry itself, name and bytes
  return Placed::kNew;
}

void MemoryUnpackFolder::Discard(std::string_view name) {
  const auto staged = staged_.find(name);
  if (staged != staged_.end()) staged_.erase(staged);
}

void MemoryUnpackFolder::Remove(std::string_view name) {
  const auto file = files_.find(name);
  if (file != files_.end()) files_.erase(file);
}

Result<std::unique_ptr<ByteSource>> MemoryUnpackFolder::OpenScript(std::string_view name) {
  const auto file = files_.find(name);
  if (file == files_.end()) return FailUnhandled(kIoFileNotFound, FailureSite::kOpenScript);
  return std::unique_ptr<ByteSource>(std::make_unique<MemoryByteSource>(file->second));
}

BlockFileSource& MemoryUnpackFolder::BlockFiles() {
  // The member is bound anew at each call because copying a folder would carry over a binding to
  // the other folder's files.
  blocks_ = MappedBlockFiles<std::string>(files_);  // of this folder, also when it is a copy
  return blocks_;
}

std::vector<std::string> BlockingFiles(const UnpackPlan& plan, std::string_view script_name,
                                       UnpackFolder& folder, bool force, std::string_view input) {
  std::vector<std::string> lines;
  // False when `name` cannot be looked at, which ends the list.
  const auto look = [&](std::string_view name) {
    // A name yields at most one line. The input file is asked about only with force, since without
    // it any existing plain file already blocks.
    const Result<EntryState> state = folder.Look(name);
    if (!state.ok()) {
      lines.push_back("cannot look at " + folder.Show(name) + ": " + FailureReason(state.status()) +
                      ".");
      return false;
    }
    if (state.value() == EntryState::kOther) {
      lines.push_back(folder.Show(name) + " exists and is no plain file; it is never replaced");
    } else if (state.value() == EntryState::kRegularFile && !force) {
      lines.push_back(folder.Show(name) + " exists; --force replaces it");
    } else if (state.value() == EntryState::kRegularFile && !input.empty() &&
               folder.IsFile(name, input)) {
      lines.push_back(folder.Show(name) + " is the input file itself; it is never replaced");
    }
    return true;
  };
  for (const UnpackedBlockFile& block : plan.blockFiles) {
    if (!look(block.name)) return lines;
  }
  // The result does not matter here, as no name follows the script.
  look(script_name);
  return lines;
}

bool HoldsPlan(UnpackFolder& folder, std::string_view script_name, BlockFileSource& blocks,
               const UnpackPlan& plan) {
  for (const UnpackedBlockFile& block : plan.blockFiles) {
    const Result<std::uint64_t> size = blocks.Measure(block.name);
    // The size is compared first, so a file of the wrong length is rejected without being copied.
    if (!size.ok() || size.value() != block.bytes.size()) return false;
    ComparingSink sink(block.bytes);
    if (!blocks.CopyTo(block.name, size.value(), sink).ok() || !sink.Matched()) return false;
  }
  Result<std::unique_ptr<ByteSource>> script = folder.OpenScript(script_name);
  return script.ok() && SourceHolds(*script.value(), plan.script);
}

UnpackWriting WriteUnpacked(const UnpackPlan& plan, std::string_view script_name,
                            UnpackFolder& folder, bool force) {
  std::vector<NamedBytes> files;  // the block files, then the script
  // The entries are views into the plan and script_name, which both outlive the call to
  // WriteFiles.
  for (const UnpackedBlockFile& block : plan.blockFiles) files.push_back({block.name, block.bytes});
  files.push_back({script_name, plan.script});
  return WriteFiles(files, folder, force);
}

UnpackWriting WriteFiles(std::span<const NamedBytes> files, UnpackFolder& folder, bool force) {
  UnpackWriting writing;
  const auto discard_all = [&] {
    // Covers names never staged or already placed too, for which Discard does nothing.
    for (const NamedBytes& file : files) folder.Discard(file.name);
  };
  for (const NamedBytes& file : files) {
    Status status = folder.Stage(file.name, file.bytes);
    if (!status.ok()) {
      discard_all();
      writing.failure = std::move(status);
      writing.failedName = std::string(file.name);
      return writing;
    }
  }
  std::vector<std::string_view> made;  // placed where the name was free: taken back on a failure
  const Placement placement = force ? Placement::kReplaceRegular : Placement::kNew;
  for (const NamedBytes& file : files) {
    const std::string_view name = file.name;
    Result<Placed> placed = folder.Place(name, placement);
    if (placed.ok() && placed.value() == Placed::kNew) {
      made.push_back(name);
    } else if (placed.ok() && placed.value() == Placed::kReplaced) {
      // Not added to made: the former content is gone, so removing the file would bring nothing
      // back. The caller learns of it through this list.
      writing.replaced.emplace_back(name);
    } else {
      writing.failedName = std::string(name);
      if (!placed.ok()) {
        writing.failure = std::move(placed).status();
      } else {
        // kTaken does not say what holds the name, so the folder is looked at again to word the
        // line. failure stays unset in this case, and ok() turns false through taken.
        const Result<EntryState> state = folder.Look(name);
        const bool plain = state.ok() && state.value() == EntryState::kRegularFile;
        writing.taken = folder.Show(name) +
                        (plain ? " came into being during the run; --force replaces it"
                               : " came into being during the run and is no plain file; it is "
                                 "never replaced");
      }
      // If two block files were placed anew and the script's name is then taken, both are removed
      // here and the script's staged bytes are discarded below.
      for (const std::string_view earlier : made) folder.Remove(earlier);
      discard_all();
      return writing;
    }
  }
  return writing;
}

}  // namespace kestrune
