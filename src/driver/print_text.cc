/*
 * Writes a text to standard output and tells whether the write, flush and close all succeeded.
 */
#include "driver/print_text.h"

#include <csignal>
#include <cstdio>

namespace kestrune {

bool PrintAskedFor(std::string_view text) {
#ifdef SIGPIPE
  std::signal(SIGPIPE, SIG_IGN);
#endif
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  // Buffered bytes may fail only now, so fwrite's count alone proves nothing.
  const bool flushed = std::fflush(stdout) == 0;
  const bool closed = std::fclose(stdout) == 0;
  return written && flushed && closed;
}

}  // namespace kestrune
