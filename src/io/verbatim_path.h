// The form in which a full path reaches the Windows file system unchanged. In its "\\?\" form the
// system takes every name exactly as written, a trailing full stop or blank included, as POSIX
// systems do; in any other form it drops them ("tune." opens "tune"). That form also turns off
// the rewriting a user does mean, so it is done here: "/" stands for "\", a run of separators
// counts as one, "." names the folder it stands in and ".." the one above (never above the drive
// or the share). Plain text, no system call, so that it is tested on every platform.
#ifndef KESTRUNE_IO_VERBATIM_PATH_H_
#define KESTRUNE_IO_VERBATIM_PATH_H_

#include <functional>
#include <string>
#include <string_view>

namespace kestrune {

// `full` is a drive path ("C:\songs\tune.", "C:/songs"), a UNC path ("\\server\share\tune.")
// or either in the "\\?\" form ("\\?\C:\songs\..\x", "\\?\UNC\server\share\x"). Returns
// "\\?\C:\songs\tune." or "\\?\UNC\server\share\tune.", with "." and ".." resolved and a final
// separator kept; any other text (a relative path, "\\server" without a share, a device path such
// as "\\.\NUL") comes back unchanged.
std::wstring VerbatimForm(std::wstring_view full);

// The system's own full path of a path (GetFullPathNameW: relative to the current folder, or to a
// drive's current folder for "C:tune"); empty when it has none.
using SystemFullPath = std::function<std::wstring(const std::wstring& path)>;

// What the program hands the system for the name `path` that it was given: the full path of
// `path`, resolved against the current folder as the system resolves it, in its "\\?\" form.
// Unchanged: the empty name; a path already in the "\\?\" form or a device path ("\\.\COM1"),
// which the user wrote for the system; a name the system reads as a device (NUL, CON, ...: its
// full path begins "\\.\"); and a name that the system, or the form, cannot make full, which the
// system then refuses as it always did.
std::wstring VerbatimPath(const std::wstring& path, const SystemFullPath& system_full_path);

}  // namespace kestrune

#endif  // KESTRUNE_IO_VERBATIM_PATH_H_
