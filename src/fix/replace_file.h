// Putting a mended file in place safely, on POSIX systems: through a temporary file in the
// target's folder, written in full and synced before a rename or a link makes it visible, so
// that an interrupted run leaves every file as it was; Ctrl-C, SIGTERM and SIGHUP wait while a
// temporary file exists, so that none is left behind. No step follows a symbolic link at the
// target.
#ifndef KESTRUNE_FIX_REPLACE_FILE_H_
#define KESTRUNE_FIX_REPLACE_FILE_H_

#include <optional>
#include <string>
#include <string_view>

namespace kestrune::fix {

// The calls that give a file a new name without replacing anything, as the file system has
// them: a rename that never replaces (-1 with EINVAL, ENOSYS or ENOTSUP where there is none) and
// a hard link (-1 with EPERM or ENOTSUP where there is none, as on FAT). Tests give others.
struct PlaceCalls {
  int (*renameNoReplace)(const char* from, const char* to);
  int (*link)(const char* from, const char* to);
};
PlaceCalls SystemPlaceCalls();

// Writes `bytes` as the new file `path`, which must not exist (nor a link there): the file is
// renamed into place by a rename that never replaces; where the file system has none, linked;
// where it has no links either, created exclusively and written. Nothing on success, else why.
std::optional<std::string> WriteNewFile(const std::string& path, std::string_view bytes,
                                        const PlaceCalls& calls = SystemPlaceCalls());

// Makes the folders of `relative` ("a/b/", as FolderOfPath gives it; "" for none) under the
// folder `root`, each where it is missing, never through a symbolic link: a link or a file in
// their place is refused. Nothing on success, else why not.
std::optional<std::string> MakeFolders(const std::string& root, const std::string& relative);

// Replaces the regular file `path` by `bytes`, only while it still holds `expected` (what the
// mend was made from), keeping the original as `backup` (a new name: never replaced) unless
// `backup` is empty. A symbolic link at `path` is refused, not followed. The new file keeps the
// original's permission bits. Nothing on success, else why not; on failure `path` is as it was.
// The backup is a hard link to the original, or where the file system has none a copy of it.
std::optional<std::string> ReplaceFile(const std::string& path, std::string_view expected,
                                       std::string_view bytes, const std::string& backup,
                                       const PlaceCalls& calls = SystemPlaceCalls());

}  // namespace kestrune::fix

#endif  // KESTRUNE_FIX_REPLACE_FILE_H_
