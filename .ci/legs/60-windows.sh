#!/usr/bin/env bash
# The Windows cross build (Debian's mingw-w64, POSIX threads variant, linked statically) with its
# whole test suite under Wine, then the same outputs as the x86-64 build, byte for byte.
set -euo pipefail
cd "$(dirname "$0")/../.."

. .ci/install-packages.sh
install_packages g++-mingw-w64-x86-64-posix wine64 googletest

# A Wine prefix of our own, made once for the whole leg; no Mono or Gecko installer, no debug
# output. The server keeps running between the tests' programs and is stopped at the end.
export WINEPREFIX
WINEPREFIX=$(mktemp -d)/wine
mkdir "$WINEPREFIX"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine=$(command -v wine || command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
trap '"$wineserver" -k 2>/dev/null || true; rm -rf "$(dirname "$WINEPREFIX")"' EXIT
"$wineserver" -p 60
"$wine" wineboot --init > /dev/null 2>&1

cmake --workflow --preset windows

. .ci/reference-program.sh
reference=$(reference_program)
bash tests/cross/compare_outputs.sh "$reference" "$wine" build/windows/kestrune.exe
