#!/usr/bin/env bash
# The aarch64 cross build (Debian's g++-aarch64-linux-gnu) with its whole test suite under
# qemu-user, then the same outputs as the x86-64 build, byte for byte.
set -euo pipefail
cd "$(dirname "$0")/../.."

. .ci/install-packages.sh
install_packages g++-aarch64-linux-gnu qemu-user googletest

cmake --workflow --preset aarch64

# The x86-64 program of the dev build that CI made first, or one of our own.
reference=build/dev/src/kestrune
if [ ! -x "$reference" ]; then
  cmake -S . -B build/win-host -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF > /dev/null
  cmake --build build/win-host --target kestrune -j "$(nproc)" > /dev/null
  reference=build/win-host/src/kestrune
fi
bash tests/cross/compare_outputs.sh "$reference" "qemu-aarch64 -L /usr/aarch64-linux-gnu" \
  build/aarch64/src/kestrune
