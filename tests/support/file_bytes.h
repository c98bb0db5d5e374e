// Whole files as bytes, for tests that write fixtures and read outputs.
#ifndef KESTRUNE_TESTS_SUPPORT_FILE_BYTES_H_
#define KESTRUNE_TESTS_SUPPORT_FILE_BYTES_H_

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace kestrune::testing {

// `path` for the test's own file calls, kept exactly as written: on Windows the "\\?\" form,
// without which the system drops a name's trailing full stops and blanks, as POSIX systems never
// do. REQUIRES: `path` is absolute
inline std::filesystem::path Exact(const std::filesystem::path& path) {
#ifdef _WIN32
  return std::filesystem::path(L"\\\\?\\" + std::filesystem::path(path).make_preferred().wstring());
#else
  return path;
#endif
}

// Writes `bytes` as the whole file. A file that cannot be written is a fatal test failure, which
// the caller's own ASSERT_NO_FATAL_FAILURE or HasFatalFailure() sees.
inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  ASSERT_TRUE(out.good()) << "cannot write " << path;
}

// The file's bytes; empty when it cannot be read.
inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The names in `folder`, sorted: what a test compares to say that nothing else was left there.
inline std::vector<std::string> FolderNames(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace kestrune::testing

#endif  // KESTRUNE_TESTS_SUPPORT_FILE_BYTES_H_
