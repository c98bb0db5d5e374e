#include "check/inspect/input_walk.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string_view>
#include <system_error>
#include <utility>

#include "base/failure.h"
#include "io/file_access.h"

namespace kestrune::check {
namespace {

namespace fs = std::filesystem;

bool IsAyName(std::string_view name) {
  if (name.size() < 3) return false;
  const std::string_view end = name.substr(name.size() - 3);
  return end[0] == '.' && (end[1] == 'a' || end[1] == 'A') && (end[2] == 'y' || end[2] == 'Y');
}

// `name` in `folder`, as fs::path's operator/ joins them. Folders are kept as plain strings: a
// path of libstdc++ keeps a parsed copy of every component, memory that grows with the square of
// the depth over a deep walk.
std::string Join(const std::string& folder, const std::string& name) {
#ifdef _WIN32
  return (fs::path(folder) / name).string();
#else
  if (folder.empty() || folder.back() == '/') return folder + name;
  return folder + '/' + name;
#endif
}

class Walk {
 public:
  explicit Walk(const std::function<void(CheckInput)>& visit) : visit_(visit) {}

  void Argument(const std::string& argument) {
    std::error_code error;
    if (fs::is_directory(fs::path(argument), error)) {
      Folder(argument);
      return;
    }
    CheckInput input;
    input.path = argument;
    input.script = IsScriptName(argument);
    visit_(std::move(input));
  }

 private:
  // A folder is walked once, however many links lead to it: known by its device and inode, in
  // work independent of how deep it lies.
  bool FirstVisit(const std::string& folder) {
#ifndef _WIN32
    struct stat status {};
    if (::stat(folder.c_str(), &status) == 0) {
      return seen_
          .insert({static_cast<std::uint64_t>(status.st_dev),
                   static_cast<std::uint64_t>(status.st_ino)})
          .second;
    }
    return true;  // the listing that follows reports why it cannot be read
#else
    std::error_code error;
    fs::path identity = fs::canonical(folder, error);
    if (error) identity = folder;
    return seen_paths_.insert(std::move(identity)).second;
#endif
  }

  void Folder(const std::string& folder) {
    std::error_code error;
    if (!FirstVisit(folder)) return;  // walked already: a link or a loop

    struct Entry {
      std::string name;
      bool folder;
    };
    std::vector<Entry> entries;
    {
      // Closed before the walk goes deeper: one folder open at a time, however deep.
      fs::directory_iterator it(fs::path(folder), error);
      for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        std::string name = it->path().filename().string();
        std::error_code type_error;
        const bool is_folder = it->is_directory(type_error);  // follows a symbolic link
        if (is_folder || IsAyName(name)) entries.push_back({std::move(name), is_folder});
      }
    }
    if (error) {
      CheckInput input;
      input.path = folder;
      input.walkFailure =
          FailureReason(IoFailure(error.value(), input.path, FailureSite::kOpenScript));
      visit_(std::move(input));
      return;
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    for (Entry& entry : entries) {
      std::string path = Join(folder, entry.name);
      if (entry.folder) {
        Folder(path);
        continue;
      }
      CheckInput input;
      input.path = std::move(path);
      visit_(std::move(input));
    }
  }

  const std::function<void(CheckInput)>& visit_;
#ifndef _WIN32
  std::set<std::pair<std::uint64_t, std::uint64_t>> seen_;  // device, inode
#else
  std::set<fs::path> seen_paths_;
#endif
};

}  // namespace

void WalkInputs(const std::vector<std::string>& arguments,
                const std::function<void(CheckInput)>& visit) {
  Walk walk(visit);
  for (const std::string& argument : arguments) walk.Argument(argument);
}

}  // namespace kestrune::check
