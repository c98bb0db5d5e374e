#include "check/inspect/input_walk.h"

#include <algorithm>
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

class Walk {
 public:
  explicit Walk(const std::function<void(CheckInput)>& visit) : visit_(visit) {}

  void Argument(const std::string& argument) {
    std::error_code error;
    if (fs::is_directory(fs::path(argument), error)) {
      Folder(fs::path(argument));
      return;
    }
    CheckInput input;
    input.path = argument;
    input.script = IsScriptName(argument);
    visit_(std::move(input));
  }

 private:
  void Folder(const fs::path& folder) {
    std::error_code error;
    fs::path identity = fs::canonical(folder, error);
    if (error) identity = folder;
    if (!seen_.insert(std::move(identity)).second) return;  // walked already: a link or a loop

    struct Entry {
      std::string name;
      bool folder;
    };
    std::vector<Entry> entries;
    fs::directory_iterator it(folder, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
      std::string name = it->path().filename().string();
      std::error_code type_error;
      const bool is_folder = it->is_directory(type_error);  // follows a symbolic link
      if (is_folder || IsAyName(name)) entries.push_back({std::move(name), is_folder});
    }
    if (error) {
      CheckInput input;
      input.path = folder.string();
      input.walkFailure =
          FailureReason(IoFailure(error.value(), input.path, FailureSite::kOpenScript));
      visit_(std::move(input));
      return;
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    for (Entry& entry : entries) {
      fs::path path = folder / entry.name;
      if (entry.folder) {
        Folder(path);
        continue;
      }
      CheckInput input;
      input.path = path.string();
      visit_(std::move(input));
    }
  }

  const std::function<void(CheckInput)>& visit_;
  std::set<fs::path> seen_;
};

}  // namespace

void WalkInputs(const std::vector<std::string>& arguments,
                const std::function<void(CheckInput)>& visit) {
  Walk walk(visit);
  for (const std::string& argument : arguments) walk.Argument(argument);
}

}  // namespace kestrune::check
