/*
 * Records a folder tree as a map from relative path to type, permission bits and content, and
 * renders one record as text. Take walks the tree and hands each path to EntryOf, which asks
 * Fingerprint for the content of regular files only. Nothing is shared between calls.
 */
#include "folder_snapshot.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <system_error>

namespace kestrune::faults {
namespace {

namespace fs = std::filesystem;

// Large files are kept as their size and a hash, so that the 128 MiB script costs no memory.
std::string Fingerprint(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string content;
  std::uint64_t hash = 14695981039346656037u;
  std::uintmax_t size = 0;
  char buffer[1 << 16];
  // The last read usually comes up short and sets the fail bit, yet its bytes count: gcount()
  // keeps the loop going for them. A file that cannot be opened gives empty content.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    const auto got = static_cast<std::size_t>(in.gcount());
    size += got;
    if (content.size() < (1 << 20)) content.append(buffer, got);
    for (std::size_t i = 0; i < got; ++i) {
      hash = (hash ^ static_cast<unsigned char>(buffer[i])) * 1099511628211u;
    }
  }
  if (size <= (1 << 20)) return content;
  return "size " + std::to_string(size) + " hash " + std::to_string(hash);
}

Entry EntryOf(const fs::path& path) {
  struct stat info;
  Entry entry;
  // lstat describes a link itself, not its target. On failure the entry keeps type '?' and mode 0.
  if (::lstat(path.c_str(), &info) != 0) return entry;
  entry.mode = info.st_mode & 07777;
  if (S_ISREG(info.st_mode)) {
    entry.type = 'f';
    entry.content = Fingerprint(path);
  } else if (S_ISDIR(info.st_mode)) {
    entry.type = 'd';
  } else if (S_ISLNK(info.st_mode)) {
    entry.type = 'l';
    entry.content = fs::read_symlink(path).string();
  } else if (S_ISFIFO(info.st_mode)) {
    // A FIFO is not opened: a blocking open for reading would wait for a writer.
    entry.type = 'p';
  }
  return entry;
}

}  // namespace

std::string Describe(const Entry& entry) {
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", entry.mode);
  std::string text = std::string(1, entry.type) + " mode " + mode + " \"";
  for (const char c : entry.content.substr(0, 80)) {
    if (c >= ' ' && c <= '~') {
      text.push_back(c);
    } else {
      char escaped[8];
      // A newline appears as \x0A.
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c));
      text += escaped;
    }
  }
  return text + "\" (" + std::to_string(entry.content.size()) + " bytes)";
}

Snapshot Take(const fs::path& folder) {
  Snapshot snapshot;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(folder, error);
       it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (error) break;
    snapshot[it->path().lexically_relative(folder).string()] = EntryOf(it->path());
  }
  return snapshot;
}

}  // namespace kestrune::faults
