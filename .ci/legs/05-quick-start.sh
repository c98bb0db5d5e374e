#!/usr/bin/env bash
# The README's quick start on a machine with only g++, CMake and make: in a fresh clone of this
# commit, inside a private mount namespace where every file of the test packages (GoogleTest and
# its sources, Google Benchmark, libgme, libz80ex, pkg-config, pasmo, z80asm: the list of
# scripts/test-packages.txt less g++, cmake and make, with their libraries) is hidden, the
# README's first command must write examples/tune.ay, and build all that the README's install
# (`cmake --install build/release --prefix ~/.local`, run next, under a home of the leg's own)
# puts in place: the three programs, with their manual pages and completion. Then the whole
# release build is run there too, so that no optional part needs what is hidden.
# Skips, saying so, where no mount namespace can be made. About 7 s with 15 processors, 30 s
# with one.
set -euo pipefail
cd "$(dirname "$0")/../.."
. .ci/fresh-clone.sh

quick_start=$(grep -m 1 -- '--build --preset example' README.md | sed 's/[[:space:]]*#.*$//')
if [ -z "$quick_start" ]; then
  echo "quick start: no command with --build --preset example in README.md" >&2
  exit 1
fi
install=$(grep -m 1 '^cmake --install build/release --prefix ~/.local' README.md || true)
if [ -z "$install" ]; then
  echo "quick start: no line cmake --install build/release --prefix ~/.local in README.md" >&2
  exit 1
fi

if unshare --mount true 2>/dev/null; then
  namespace=(unshare --mount --propagation private)
elif unshare --user --map-root-user --mount true 2>/dev/null; then
  namespace=(unshare --user --map-root-user --mount --propagation private)
else
  echo "quick start skipped: no private mount namespace can be made here (needs root or user" \
    "namespaces)"
  exit 0
fi

# What the quick start must do without: the test packages less its prerequisites, and the
# packages those bring that hold the same libraries and programs.
prerequisites=" g++ cmake make "
hidden=(googletest libgme0 libz80ex1 libbenchmark1debian pkgconf pkgconf-bin)
while read -r package; do
  [ -z "$package" ] || [[ $prerequisites == *" $package "* ]] || hidden+=("$package")
done < scripts/test-packages.txt
installed=()
for package in "${hidden[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" &&
    installed+=("$package")
done

work=$(mktemp -d "${TMPDIR:-/tmp}/kestrune-quick-start.XXXXXX")
trap 'rm -rf "$work"' EXIT
printf '%s\n' "${installed[@]}" > "$work/hidden-packages"

# The packages' folders that no other package has files in are covered whole with an empty
# tmpfs; their other files get /dev/null bound over them (no longer a header, a library or a
# program that can be run). Folders inside a covered folder need nothing more. A symbolic link
# counts as a file: covering it covers what it points at; but a link to a folder, such as /bin
# on a merged /usr, which zsh's list names, is shared and stays.
if ((${#installed[@]})); then
  dpkg -L "${installed[@]}" | sort -u > "$work/paths"
else
  : > "$work/paths"
fi
while read -r path; do [ -d "$path" ] && [ ! -L "$path" ] && echo "$path"; done < "$work/paths" \
  > "$work/folders" || true
: > "$work/own-folders"
if [ -s "$work/folders" ]; then
  xargs -d '\n' dpkg -S < "$work/folders" 2>/dev/null | awk -v list="$work/hidden-packages" '
    BEGIN { while ((getline p < list) > 0) hidden[p] = 1 }
    /^[^ ]+(, [^ ]+)*: \// {
      split(substr($0, 1, index($0, ": ") - 1), owners, ", ")
      own = 1
      for (i in owners) { sub(/:.*/, "", owners[i]); if (!(owners[i] in hidden)) own = 0 }
      if (own) print substr($0, index($0, ": ") + 2)
    }' > "$work/own-folders" || true
fi
# under_own FILE: the paths of FILE that lie inside no folder of own-folders.
under_own() {
  awk -v own_list="$work/own-folders" '
    BEGIN { while ((getline f < own_list) > 0) own[f] = 1 }
    { covered = 0; p = $0
      while (sub(/\/[^\/]*$/, "", p) && p != "") if (p in own) { covered = 1; break }
      if (!covered) print }' "$1"
}
under_own "$work/own-folders" > "$work/cover-folders"
grep -vxF -f "$work/folders" "$work/paths" | under_own /dev/stdin |
  while read -r path; do [ -e "$path" ] && [ ! -d "$path" ] && echo "$path"; done \
  > "$work/cover-files" || true

echo "quick start: fresh clone of $(git rev-parse --short HEAD) in $work/kestrune"
fresh_clone "$work/kestrune"

cat > "$work/inside.sh" <<'INSIDE'
set -euo pipefail
work=$1
quick_start=$2
install=$3
while read -r folder; do mount -t tmpfs -o size=64k,mode=755 hidden "$folder"; done \
  < "$work/cover-folders"
# A symbolic link whose target went with a folder is gone already.
while read -r file; do [ ! -e "$file" ] || mount --bind /dev/null "$file"; done \
  < "$work/cover-files"
echo "hidden: $(paste -sd ' ' "$work/hidden-packages")"
echo "  $(wc -l < "$work/cover-folders") folders emptied, $(wc -l < "$work/cover-files") files" \
  "covered with /dev/null"
for probe in /usr/include/gtest/gtest.h /usr/include/benchmark/benchmark.h /usr/include/gme/gme.h \
             /usr/include/z80ex/z80ex.h /usr/src/googletest/CMakeLists.txt; do
  [ ! -e "$probe" ] || { echo "still there: $probe" >&2; exit 1; }
done
for program in pkg-config pkgconf pasmo z80asm; do
  ! command -v "$program" > /dev/null || [ ! -x "$(command -v "$program")" ] ||
    { echo "still runnable: $program" >&2; exit 1; }
done

cd "$work/kestrune"
echo "\$ $quick_start"
bash -c "$quick_start"
[ "$(head -c 8 examples/tune.ay)" = ZXAYEMUL ] || { echo "examples/tune.ay not written" >&2; exit 1; }
echo "examples/tune.ay: $(stat -c %s examples/tune.ay) bytes, $(head -c 8 examples/tune.ay)"

# The README's install right after the first command, under a home of the leg's own: every
# program the README names, with its manual page and completion.
echo "\$ $install (HOME=$work/home)"
HOME=$work/home bash -c "$install" > /dev/null
prefix=$work/home/.local
for program in kestrune kestrune-check kestrune-unpack; do
  [ -x "$prefix/bin/$program" ] || { echo "not installed: $prefix/bin/$program" >&2; exit 1; }
  "$prefix/bin/$program" --version > /dev/null ||
    { echo "$prefix/bin/$program --version failed" >&2; exit 1; }
  for file in "share/man/man1/$program.1" "share/bash-completion/completions/$program"; do
    [ -f "$prefix/$file" ] || { echo "not installed: $prefix/$file" >&2; exit 1; }
  done
done
echo "installed: kestrune, kestrune-check, kestrune-unpack, their manual pages and completion"

echo "\$ cmake --build --preset release"
cmake --build --preset release > "$work/release-build.log" 2>&1 ||
  { tail -n 30 "$work/release-build.log"; exit 1; }
INSIDE

"${namespace[@]}" bash "$work/inside.sh" "$work" "$quick_start" "$install"
echo "quick start: passed"
