#!/usr/bin/env bash
# The same suite built with clang 14.
set -euo pipefail
cd "$(dirname "$0")/../.."

. .ci/install-packages.sh
install_packages clang

cmake --workflow --preset clang
