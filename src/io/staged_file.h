// A file written whole to a temporary name in its folder and then put in place under its own
// name by an operation that never follows a link and never replaces what it was not asked to.
#ifndef KESTRUNE_IO_STAGED_FILE_H_
#define KESTRUNE_IO_STAGED_FILE_H_

#include <memory>
#include <string>
#include <string_view>

#include "base/status.h"

namespace kestrune {

enum class Placement {
  kNew,             // only where nothing stands under the name
  kReplaceRegular,  // also over a plain file; never over a link, folder or device
};

enum class Placed {
  kNew,       // the name was free and now holds the file
  kReplaced,  // a plain file stood under the name and was replaced
  kTaken,     // something stands under the name that the placement may not replace: nothing done
};

class StagedFile {
 public:
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;
  ~StagedFile();  // removes the temporary file unless it was placed

  // Writes `bytes`, synced, to a new temporary file in `folder` ("" for the current folder)
  // whose name begins with `name` and stays within 255 bytes however long `name` is. The
  // temporary file is removed by RemoveStagedFiles() when the run is interrupted.
  static Result<std::unique_ptr<StagedFile>> Write(const std::string& folder, std::string_view name,
                                                   std::string_view bytes);

  // Puts the file under `path`, in the folder it was written in. A new file gets the permission
  // bits a plain create gives; a replaced one keeps its own. Fails only on an I/O failure.
  Result<Placed> Place(const std::string& path, Placement placement);

 private:
  StagedFile() = default;
#ifndef _WIN32
  Result<Placed> PlaceOnce(const std::string& path, Placement placement);
#endif
#ifdef _WIN32
  std::wstring temporary_;
#else
  std::string temporary_;
#endif
};

// Removes every temporary file of a StagedFile that is neither placed nor gone. Safe to call from
// a signal handler; the driver's handler calls it through RemovePendingOutput().
void RemoveStagedFiles();

}  // namespace kestrune

#endif  // KESTRUNE_IO_STAGED_FILE_H_
