/*
 * Writes program output and turns its success into an exit status. Standard output is buffered, so
 * a failed write may show only when CloseStandardOutput flushes it; nothing may be printed there
 * afterwards.
 */
#include "cli/print_text.h"

#include <csignal>
#include <cstdio>

#include "cli/exit_status.h"

namespace kestrune {

bool WriteStandardOutput(std::string_view bytes) {
#ifdef SIGPIPE
  // With the signal ignored, writing to a closed pipe returns an error instead of ending the
  // process.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
}

void WriteStandardError(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

bool CloseStandardOutput() {
  const bool flushed = std::fflush(stdout) == 0;
  // Closes even when the flush failed.
  const bool closed = std::fclose(stdout) == 0;
  return flushed && closed;
}

bool PrintAskedFor(std::string_view text) {
  const bool written = WriteStandardOutput(text);
  const bool closed = CloseStandardOutput();
  return written && closed;
}

int PrintAskedForAndExit(std::string_view text) {
  return PrintAskedFor(text) ? kExitSuccess : kExitFailure;
}

int ReportUsageError(std::string_view text) {
  WriteStandardError(text);
  return kExitUsage;
}

}  // namespace kestrune
