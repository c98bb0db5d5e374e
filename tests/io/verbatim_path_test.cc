#include "io/verbatim_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrune {
namespace {

// Narrow texts for the trace: every case is ASCII.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

TEST(VerbatimFormTest, FullPathsTable) {
  const std::vector<std::pair<std::wstring, std::wstring>> cases = {
      // Names stay as written: trailing full stops and blanks, three dots, letter case.
      {L"C:\\songs\\tune.", L"\\\\?\\C:\\songs\\tune."},
      {L"C:\\songs\\tune ", L"\\\\?\\C:\\songs\\tune "},
      {L"C:\\v1.\\Tune. .ini", L"\\\\?\\C:\\v1.\\Tune. .ini"},
      {L"c:\\...\\x", L"\\\\?\\c:\\...\\x"},
      // The rewriting a user means: separators, ".", "..", never above the root.
      {L"C:/songs/tune.ini", L"\\\\?\\C:\\songs\\tune.ini"},
      {L"C:\\\\songs//\\tune.ini", L"\\\\?\\C:\\songs\\tune.ini"},
      {L"C:\\songs\\.\\tune.ini", L"\\\\?\\C:\\songs\\tune.ini"},
      {L"C:\\songs\\old\\..\\tune.ini", L"\\\\?\\C:\\songs\\tune.ini"},
      {L"C:\\..\\..\\tune.ini", L"\\\\?\\C:\\tune.ini"},
      {L"C:\\songs\\..", L"\\\\?\\C:\\"},
      {L"C:\\", L"\\\\?\\C:\\"},
      {L"C:\\songs\\", L"\\\\?\\C:\\songs\\"},
      // Shares.
      {L"\\\\server\\share\\tune.", L"\\\\?\\UNC\\server\\share\\tune."},
      {L"//server/share/a/../tune.ini", L"\\\\?\\UNC\\server\\share\\tune.ini"},
      {L"\\\\server\\share\\..\\..\\x", L"\\\\?\\UNC\\server\\share\\x"},
      {L"\\\\server\\share", L"\\\\?\\UNC\\server\\share\\"},
      // Already in the "\\?\" form: resolved the same way, the form kept.
      {L"\\\\?\\C:\\songs\\..\\tune.", L"\\\\?\\C:\\tune."},
      {L"\\\\?\\UNC\\server\\share\\.\\x", L"\\\\?\\UNC\\server\\share\\x"},
      {L"\\\\?\\unc\\server\\share\\x", L"\\\\?\\UNC\\server\\share\\x"},
      // Not full paths of a drive or a share: unchanged.
      {L"tune.", L"tune."},
      {L"songs\\..\\tune.", L"songs\\..\\tune."},
      {L"C:tune.", L"C:tune."},
      {L"\\songs\\tune.", L"\\songs\\tune."},
      {L"\\\\server", L"\\\\server"},
      {L"\\\\server\\", L"\\\\server\\"},
      {L"\\\\.\\NUL", L"\\\\.\\NUL"},
      {L"\\\\.\\pipe\\name", L"\\\\.\\pipe\\name"},
      {L"\\\\?\\Volume{1234}\\x", L"\\\\?\\Volume{1234}\\x"},
      {L"1:\\x", L"1:\\x"},
      {L"", L""},
  };
  for (const auto& [full, verbatim] : cases) {
    SCOPED_TRACE(Narrow(full));
    EXPECT_EQ(Narrow(VerbatimForm(full)), Narrow(verbatim));
  }
}

// The system as the program meets it: the current folder C:\cur, drive D's current folder
// D:\other, a drive E it cannot resolve, and the device names; any other name has a full path,
// whose text only the test for a device looks at.
std::wstring FakeSystemFullPath(const std::wstring& path) {
  if (path == L".") return L"C:\\cur";
  if (path == L"\\") return L"C:\\";
  if (path == L"D:") return L"D:\\other";
  if (path == L"E:" || path == L"\x01") return L"";
  for (const wchar_t* device : {L"NUL", L"nul", L"CON", L"NUL.ini", L"//./NUL", L"songs\\NUL"}) {
    if (path == device) return L"\\\\.\\NUL";
  }
  return L"C:\\cur\\some name";
}

TEST(VerbatimPathTest, NamesAsGivenTable) {
  const std::vector<std::pair<std::wstring, std::wstring>> cases = {
      // Relative to the current folder, the name kept exactly.
      {L"tune.", L"\\\\?\\C:\\cur\\tune."},
      {L"tune ", L"\\\\?\\C:\\cur\\tune "},
      {L"tune.ini", L"\\\\?\\C:\\cur\\tune.ini"},
      {L"songs\\..\\tune.", L"\\\\?\\C:\\cur\\tune."},
      {L"..\\tune.", L"\\\\?\\C:\\tune."},
      {L"./v1./tune.ini", L"\\\\?\\C:\\cur\\v1.\\tune.ini"},
      // Full, relative to a drive's current folder, relative to the root.
      {L"C:\\songs\\tune.", L"\\\\?\\C:\\songs\\tune."},
      {L"D:tune.", L"\\\\?\\D:\\other\\tune."},
      {L"D:", L"\\\\?\\D:\\other\\"},
      {L"\\songs\\tune.", L"\\\\?\\C:\\songs\\tune."},
      {L"\\\\server\\share\\tune.", L"\\\\?\\UNC\\server\\share\\tune."},
      // The system's own: device names, its namespaces, what it cannot resolve.
      {L"NUL", L"NUL"},
      {L"nul", L"nul"},
      {L"CON", L"CON"},
      {L"NUL.ini", L"NUL.ini"},
      {L"//./NUL", L"//./NUL"},
      {L"songs\\NUL", L"songs\\NUL"},
      {L"\\\\.\\COM1", L"\\\\.\\COM1"},
      {L"\\\\?\\C:\\a\\..\\tune.", L"\\\\?\\C:\\a\\..\\tune."},
      {L"\\??\\C:\\tune.", L"\\??\\C:\\tune."},
      {L"E:tune.", L"E:tune."},
      {L"\x01", L"\x01"},
      {L"\\\\server", L"\\\\server"},
      {L"", L""},
  };
  for (const auto& [path, verbatim] : cases) {
    SCOPED_TRACE(Narrow(path));
    EXPECT_EQ(Narrow(VerbatimPath(path, FakeSystemFullPath)), Narrow(verbatim));
  }
}

// A current folder that is itself in the "\\?\" form still has its ".." resolved.
TEST(VerbatimPathTest, CurrentFolderInTheVerbatimForm) {
  const auto system = [](const std::wstring& path) {
    return path == L"." ? std::wstring(L"\\\\?\\C:\\cur") : std::wstring(L"C:\\x");
  };
  EXPECT_EQ(Narrow(VerbatimPath(L"..\\tune.", system)), "\\\\?\\C:\\tune.");
}

}  // namespace
}  // namespace kestrune
