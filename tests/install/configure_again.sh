#!/usr/bin/env bash
# A build configured while libgme and libz80ex were missing configures again by itself once
# they are installed, and finds them: the README's first command makes build/release before
# scripts/test.sh installs the test packages. The project is configured with its search kept to a
# prefix of the test's own (no system folders, no pkg-config files), which has no libraries;
# then their headers and libraries appear there, as a package installs them, and the next build
# must configure again and find both. Run by CTest:
#   configure_again.sh CMAKE SOURCE_DIR
set -uo pipefail
cmake=$1 source_dir=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/kestrune-configure-again.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
mkdir -p "$prefix/include" "$prefix/lib" "$work/no-pkg-config"
export PKG_CONFIG_LIBDIR=$work/no-pkg-config PKG_CONFIG_PATH=

# The compiler and make are named, since the search finds none.
"$cmake" -S "$source_dir" -B "$work/build" -G "Unix Makefiles" -DBUILD_TESTING=OFF \
  -DCMAKE_CXX_COMPILER="$(command -v c++)" -DCMAKE_MAKE_PROGRAM="$(command -v make)" \
  -DCMAKE_FIND_USE_CMAKE_SYSTEM_PATH=OFF -DCMAKE_FIND_USE_SYSTEM_ENVIRONMENT_PATH=OFF \
  -DCMAKE_PREFIX_PATH="$prefix" > "$work/configure.log" 2>&1 ||
  { cat "$work/configure.log"; exit 1; }
for missing in "libgme not found" "libz80ex not found"; do
  grep -q "$missing" "$work/configure.log" ||
    { echo "FAIL: the first configure does not say: $missing"; cat "$work/configure.log"; exit 1; }
done

# What every build does first: configure again when an input of the configuration changed.
check_build_system() { make -C "$work/build" cmake_check_build_system 2>&1; }
unchanged=$(check_build_system)
if grep -q "not found" <<< "$unchanged"; then
  echo "FAIL: a build with nothing installed configured again:"
  echo "$unchanged"
  exit 1
fi

sleep 1  # a later time than the build's files, on file systems of whole seconds
for header in gme/gme.h z80ex/z80ex.h; do
  mkdir -p "$prefix/include/$(dirname "$header")"
  : > "$prefix/include/$header"
done
: > "$prefix/lib/libgme.so"
: > "$prefix/lib/libz80ex.a"
installed=$(check_build_system)
failures=0
for found in "libgme found" "libz80ex found ($prefix/lib/libz80ex.a)" \
  "kestrune-check: inspection, play checks with libgme, song lengths with libz80ex"; do
  grep -qF "$found" <<< "$installed" || {
    echo "FAIL: the build after the install does not say: $found"
    failures=$((failures + 1))
  }
done
((failures == 0)) || { echo "--- its output:"; echo "$installed"; exit 1; }
echo "configured again after the install, libgme and libz80ex found"
