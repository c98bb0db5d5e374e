/*
 * Checks that IoFailureReason gets the bare reason back out of a failure Status. IoFailureHint
 * builds a sentence from a site, a path and a reason; FailureWithHints adds such sentences to a
 * Status, and the table expects the reason alone, or an empty string when no hint fits the
 * status's own site. The last test starts from an errno value through IoFailure instead.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <string>

#include "io/file_access.h"
#include "io/io_failure.h"

namespace kestrune {
namespace {

// A failure at `site` with the hints `hints`.
Status FailureWithHints(FailureSite site, std::initializer_list<std::string> hints) {
  // The code is kIoAccessDenied even in the case that expects "File too large", so the reason can
  // come only from the hint text.
  Status status = FailUnhandled(kIoAccessDenied, site);
  for (const std::string& hint : hints) status.AddHint(hint);
  return status;
}

TEST(IoFailureReasonTest, TheReasonOfTheHint) {
  EXPECT_EQ(IoFailureHint(FailureSite::kOpenScript, "x.ini", "No such file or directory"),
            "cannot open the script \"x.ini\": No such file or directory");
  // In the second case the path itself holds a quote, a colon and a blank: cutting at the first
  // such place would leave the rest of the path in front of "File too large".
  const struct {
    const char* name;
    Status status;
    std::string reason;
  } cases[] = {
      {"the hint of the site",
       FailureWithHints(FailureSite::kOpenScript,
                        {IoFailureHint(FailureSite::kOpenScript, "x.ini", "Permission denied")}),
       "Permission denied"},
      {"a path that holds the separator",
       FailureWithHints(FailureSite::kWriteOutput,
                        {IoFailureHint(FailureSite::kWriteOutput, "a\": b\"", "File too large")}),
       "File too large"},
      {"an empty path",
       FailureWithHints(FailureSite::kCreateOutput,
                        {IoFailureHint(FailureSite::kCreateOutput, "", "Is a directory")}),
       "Is a directory"},
      {"the first hint of the site",
       FailureWithHints(FailureSite::kOpenScript,
                        {"block file \"b\" is named by song 0",
                         IoFailureHint(FailureSite::kOpenScript, "x.ini", "Not a directory"),
                         IoFailureHint(FailureSite::kOpenScript, "y.ini", "Permission denied")}),
       "Not a directory"},
      {"a hint of another site",
       FailureWithHints(FailureSite::kOpenScript,
                        {IoFailureHint(FailureSite::kWriteOutput, "x.ay", "Disk full")}),
       ""},
      {"no hint", FailUnhandled(kIoDiskFull, FailureSite::kWriteOutput), ""},
      {"no details", FailOutOfMemory(FailureSite::kAllocate), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IoFailureReason(c.status), c.reason);
  }
}

#ifndef _WIN32
// The failures of the file operations give the system's own words, whatever their message.
TEST(IoFailureReasonTest, TheSystemsOwnWords) {
  // No real failure is provoked: the error number is handed in, and the test never creates
  // tune/x.bin.
  for (const int error : {ENOENT, ELOOP, EACCES, ENOTDIR, EFBIG}) {
    SCOPED_TRACE(error);
    const Status status = IoFailure(error, "tune/x.bin", FailureSite::kCreateOutput);
    EXPECT_EQ(IoFailureReason(status), std::strerror(error));
  }
}
#endif

}  // namespace
}  // namespace kestrune
