/*
 * Checks the exact bytes of the reports a failed run prints, and the program name that goes into
 * them. The tests build each failure themselves with one of the Fail functions, and FormatReport
 * turns it, together with a module name, into text. The message tables are then checked on their
 * own, without the prefixes FormatReport adds. The tests share no state and can run in any order.
 */
#include "cli/report.h"

#include <gtest/gtest.h>

#include "base/failure.h"
#include "builder/build_errors.h"
#include "cli/process.h"
#include "io/io_failure.h"
#include "script/line_errors.h"

namespace kestrune {
namespace {

TEST(ReportTest, TextsOfEveryKind) {
  // The line number is not part of making the failure: it is set afterwards, and the 12 then
  // appears in the prefix of the report.
  Status line = FailAtLine(LineErrorCode::kSongKeywordWithoutSong);
  line.set_line(12);
  EXPECT_EQ(FormatReport(line, "kestrune"),
            "Error in line number 12: Song key words without \"NewSong\"\r\n");
  EXPECT_EQ(FormatReport(FailBuild(BuildErrorCode::kAddressSpaceOverrun), "kestrune"),
            "Error: \"CodeAddress\" plus its code length greater then 65536\r\n");
  // A failure made from plain text gets only the closing CR LF, with no "Error" prefix.
  EXPECT_EQ(FormatReport(FailWith("No any files was defined"), "kestrune"),
            "No any files was defined\r\n");
  // The exception form has a bare LF between its two lines and CR LF at the end, and it adds a
  // full stop to the message.
  EXPECT_EQ(FormatReport(FailUnhandled(kIoFileNotFound, FailureSite::kOpenScript), "kestrune"),
            "Exception EInOutError in module kestrune at 00401010.\nFile not found.\r\n");
  EXPECT_EQ(FormatReport(FailOutOfMemory(FailureSite::kAllocate), "k.exe"),
            "Exception EOutOfMemory in module k.exe at 00405010.\nOut of memory.\r\n");
}

// The address in a report depends on the failure site alone: kWriteOutput gives 00404020 whatever
// went wrong there. A new site needs a row of its own here, since the loop covers just the listed
// ones.
TEST(ReportTest, EverySiteShowsItsOwnLocation) {
  using enum FailureSite;
  const std::vector<std::pair<FailureSite, std::string>> cases = {
      {kOpenScript, "00401010"},          {kStatScript, "00401020"},
      {kReadScript, "00401030"},          {kCloseScript, "00401040"},
      {kMeasureBlockFile, "00402010"},    {kCloseMeasuredBlockFile, "00402020"},
      {kOpenCopiedBlockFile, "00403010"}, {kStatCopiedBlockFile, "00403020"},
      {kReadCopiedBlockFile, "00403030"}, {kCloseCopiedBlockFile, "00403040"},
      {kCreateOutput, "00404010"},        {kWriteOutput, "00404020"},
      {kSyncOutput, "00404030"},          {kCloseOutput, "00404040"},
      {kReplaceOutput, "00404050"},       {kAllocate, "00405010"},
  };
  for (const auto& [site, location] : cases) {
    // The error code stays the same for all rows, so two reports can differ only through their
    // site.
    EXPECT_EQ(FormatReport(FailUnhandled(kIoDiskFull, site), "kestrune"),
              "Exception EInOutError in module kestrune at " + location + ".\nDisk full.\r\n");
  }
}

TEST(ReportTest, IoMessages) {
  // Codes 6 and 1234 have no text of their own and fall back to "I/O error" with the number.
  const std::vector<std::pair<int, std::string>> cases = {
      {2, "File not found"},     {3, "Invalid filename"},          {4, "Too many open files"},
      {5, "File access denied"}, {100, "Read beyond end of file"}, {101, "Disk full"},
      {6, "I/O error 6"},        {1234, "I/O error 1234"},
  };
  for (const auto& [code, message] : cases) EXPECT_EQ(IoFailureMessage(code), message);
  // A platform error whose number equals a code keeps its number in the message.
  EXPECT_EQ(FailUnhandledPlatformError(5, FailureSite::kReadScript).message(), "I/O error 5");
}

// Messages are compared byte for byte, spelling included, so rewording one means changing its row
// here and any full report that quotes it.
TEST(ReportTest, AllLineAndBuildMessages) {
  using enum LineErrorCode;
  const std::vector<std::pair<LineErrorCode, std::string>> line_messages = {
      {kBadLineStructure, "Bad line structure"},
      {kUnknownKeyword, "Unknown key word"},
      {kSongKeywordWithoutSong, "Song key words without \"NewSong\""},
      {kBadNumber, "Can not evalute numeric value"},
      {kAddressWithoutBlock, "\"CodeAddress\" without \"CodeName\""},
      {kZeroAddress, "\"CodeAddress\" can not be zero"},
      {kOutOfRange, "Value out of range"},
      {kBadTime, "Can not evalute time value"},
  };
  for (const auto& [code, message] : line_messages) {
    EXPECT_EQ(LineErrorMessage(code), message);
  }
  using enum BuildErrorCode;
  const std::vector<std::pair<BuildErrorCode, std::string>> build_messages = {
      {kOffsetOutOfRange, "Relative offset out of range"},
      {kBlockFileNotOpenable, "One of block files not found or can not be open"},
      {kBlockFileTooLarge, "One of block file size greater than 65535 bytes"},
      {kAddressSpaceOverrun, "\"CodeAddress\" plus its code length greater then 65536"},
      {kBlockFileChanged, "One of block files was changed during the build"},
  };
  for (const auto& [code, message] : build_messages) {
    EXPECT_EQ(BuildErrorMessage(code), message);
  }
}

// Both kinds of slash end a folder, whatever the platform; case and extension are kept. An empty
// path falls back to "kestrune", so a report still names a module.
TEST(ReportTest, ProgramNameWithoutFolder) {
  EXPECT_EQ(ProgramName("/usr/bin/kestrune"), "kestrune");
  EXPECT_EQ(ProgramName("C:\\tools\\Kestrune.exe"), "Kestrune.exe");
  EXPECT_EQ(ProgramName("kestrune"), "kestrune");
  EXPECT_EQ(ProgramName(""), "kestrune");
}

}  // namespace
}  // namespace kestrune
