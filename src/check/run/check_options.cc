/*
 * Gives a child's limit in whole milliseconds: without a set limit, base 10 and 3 seconds make
 * 13000.
 */
#include "check/run/check_options.h"

namespace kestrune::check {

std::chrono::milliseconds ChildTimeLimit(const CheckOptions& options, double base, double seconds) {
  const double limit = options.timeLimit > 0 ? options.timeLimit : base + seconds;
  return std::chrono::milliseconds(static_cast<long long>(limit * 1000.0));
}

}  // namespace kestrune::check
