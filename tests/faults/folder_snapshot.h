// What a folder holds, entry by entry, so that a fault row can compare the folder before and
// after a run: each entry's type, permission bits and content.
#ifndef KESTRUNE_TESTS_FAULTS_FOLDER_SNAPSHOT_H_
#define KESTRUNE_TESTS_FAULTS_FOLDER_SNAPSHOT_H_

#include <filesystem>
#include <map>
#include <string>

namespace kestrune::faults {

struct Entry {
  char type = '?';  // f file, d folder, l link, p FIFO
  unsigned mode = 0;
  std::string content;  // a file's bytes (size and hash when over 1 MiB), a link's target

  bool operator==(const Entry&) const = default;
};

// The entry for a failure message: type, mode and the start of the content.
std::string Describe(const Entry& entry);

// Every entry below `folder`, by its path relative to it; links are not followed.
using Snapshot = std::map<std::string, Entry>;
Snapshot Take(const std::filesystem::path& folder);

}  // namespace kestrune::faults

#endif  // KESTRUNE_TESTS_FAULTS_FOLDER_SNAPSHOT_H_
