#!/usr/bin/env bash
# The version is said in one place, CMake's project(VERSION); everything that repeats it must
# agree: the top entry of debian/changelog (less a Debian revision), what each program's
# --version prints, and the version on each manual page's title line. Run by CTest:
#   version_agrees.sh VERSION SOURCE_DIR BIN_DIR
set -uo pipefail
version=$1 source_dir=$2 bin_dir=$3
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# debian/changelog's first line: "kestrune (1.0.0) unstable; urgency=medium", or with an epoch
# and a revision "kestrune (1:1.0.0-2) ...".
changelog_line=$(head -n 1 "$source_dir/debian/changelog")
changelog_version=$(sed -nE '1s/^[a-z0-9.+-]+ \(([0-9]+:)?([^)-]+)(-[^)]*)?\).*/\2/p' \
  "$source_dir/debian/changelog")
[ "$changelog_version" = "$version" ] ||
  fail "debian/changelog's top entry is ${changelog_version:-unreadable} (\"$changelog_line\"), not $version"

# expect_output NAME EXPECTED COMMAND...: the command's standard output, byte for byte.
expect_output() {
  local name=$1 expected=$2 actual
  shift 2
  actual=$("$@" | od -An -c | tr -s ' \n' ' ')
  [ "$actual" = "$(printf '%s' "$expected" | od -An -c | tr -s ' \n' ' ')" ] ||
    fail "$name prints$actual, not the characters of $(printf '%q' "$expected")"
}
expect_output "kestrune --version" $'Kestrune '"$version"$'\r\n' "$bin_dir/kestrune" --version
expect_output "kestrune-unpack --version" "kestrune-unpack $version"$'\n' \
  "$bin_dir/kestrune-unpack" --version
check_version=$("$bin_dir/kestrune-check" --version)
[[ $check_version == "kestrune-check $version ("* ]] ||
  fail "kestrune-check --version prints \"$check_version\", not kestrune-check $version (...)"

if [ -x "$bin_dir/kestrune-fix" ]; then
  fix_version=$("$bin_dir/kestrune-fix" --version)
  [[ $fix_version == "kestrune-fix $version ("* ]] ||
    fail "kestrune-fix --version prints \"$fix_version\", not kestrune-fix $version (...)"
fi

for page in "$source_dir"/docs/*.1; do
  title=$(grep -m 1 '^\.TH ' "$page")
  [[ $title == *"\"Kestrune $version\""* ]] ||
    fail "$(basename "$page"): the title line \"$title\" does not name Kestrune $version"
done

((failures == 0)) || exit 1
echo "version $version: debian/changelog, the three programs and the manual pages agree"
