#!/usr/bin/env bash
# The whole test suite, from a fresh machine: installs the Debian packages the tests need
# (scripts/test-packages.txt, one name a line) when that can be done, as root or through sudo
# without a password, or else stops at once with the apt-get line to run; then configures,
# builds (warnings are errors) and runs every test: cmake --workflow --preset dev.
#
#   scripts/test.sh
#
# Also makes the de_DE.UTF-8 locale, which one test reads seconds under; without it that test
# reports itself skipped. On a system without dpkg the packages are left to you.
set -euo pipefail
cd "$(dirname "$0")/.."
. .ci/install-packages.sh

mapfile -t packages < <(grep -v '^[[:space:]]*$' scripts/test-packages.txt)
if command -v dpkg-query >/dev/null 2>&1; then
  install_packages "${packages[@]}" || exit 1
else
  echo "test.sh: no dpkg here; the tests need the equivalents of: ${packages[*]}" >&2
fi

# A locale with a decimal comma, for the test that reading seconds ignores the locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  as_root localedef -i de_DE -f UTF-8 de_DE.UTF-8 ||
    echo "test.sh: no de_DE.UTF-8 locale, one test will skip itself" \
      "(as root: localedef -i de_DE -f UTF-8 de_DE.UTF-8)" >&2
fi

# Every build uses all processors unless told otherwise.
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
exec cmake --workflow --preset dev
