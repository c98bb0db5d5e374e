#!/usr/bin/env bash
# The same suite built with clang 14.
set -euo pipefail
cmake --workflow --preset clang
