#!/usr/bin/env bash
# The whole suite built with g++'s AddressSanitizer and UndefinedBehaviorSanitizer. A sanitizer
# finding ends the process with status 99 (see the asan test preset), never with 1, which is the
# program's own status for a failed file operation and would hide a leak on that path. Takes
# well under a minute.
set -euo pipefail
cd "$(dirname "$0")/../.."
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
cmake --workflow --preset asan
