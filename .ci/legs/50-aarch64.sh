#!/usr/bin/env bash
# The aarch64 cross build (Debian's g++-aarch64-linux-gnu) with its whole test suite under
# qemu-user, then the same outputs as the x86-64 build, byte for byte.
set -euo pipefail
cd "$(dirname "$0")/../.."

. .ci/install-packages.sh
install_packages g++-aarch64-linux-gnu qemu-user googletest

cmake --workflow --preset aarch64

. .ci/reference-program.sh
reference=$(reference_program)
bash tests/cross/compare_outputs.sh "$reference" "qemu-aarch64 -L /usr/aarch64-linux-gnu" \
  build/aarch64/kestrune
