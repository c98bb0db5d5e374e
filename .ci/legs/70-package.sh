#!/usr/bin/env bash
# The Debian packages, made and used as a Debian user makes and uses them. In a fresh clone of
# this commit, dpkg-buildpackage -us -uc -b builds kestrune and kestrune-check (the whole test
# suite runs in it, by dh_auto_test), as the unprivileged user nobody when the leg runs as root,
# since the packages need no root to build, and in a folder that only the builder may enter, as
# a home of mode 700 is. lintian must find no error and no warning. Then the packages are
# installed with apt-get, the installed example is built with the installed
# kestrune, inspected with kestrune-check, unpacked with kestrune-unpack --verify and found whole
# by kestrune-fix; man finds the manual pages; bash's and zsh's completion are where their loaders find them and
# complete. Last the packages are purged, and none of their files may be left. Needs root (or
# sudo without a password) to install. About 2 minutes with 15 processors.
set -euo pipefail
cd "$(dirname "$0")/../.."
. .ci/install-packages.sh
. .ci/fresh-clone.sh

packages=(kestrune kestrune-check)
for package in "${packages[@]}"; do
  if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    echo "package leg: $package is installed already; this leg installs and removes the packages" \
      "it builds, so remove it first (apt-get purge ${packages[*]})" >&2
    exit 1
  fi
done

# The tools of the build and of the checks; then what debian/control asks to build.
install_packages dpkg-dev debhelper fakeroot lintian man-db bash-completion zsh
mapfile -t build_depends < <(dpkg-checkbuilddeps 2>&1 |
  sed -n 's/.*Unmet build dependencies: //p' | sed -E 's/\([^)]*\)//g; s/<[^>]*>//g' |
  tr ' ' '\n' | grep -v -e '^$' -e '^|$' || true)
((${#build_depends[@]} == 0)) || install_packages "${build_depends[@]}"

work=$(mktemp -d "${TMPDIR:-/tmp}/kestrune-package.XXXXXX")
installed=0
cleanup() {
  if ((installed)); then
    as_root env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq "${packages[@]}" > /dev/null ||
      true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
# Readable by every user: the build user's, and apt's own (_apt), which fetches the .deb files.
chmod 755 "$work"

echo "package leg: fresh clone of $(git rev-parse --short HEAD) in $work/build/kestrune"
mkdir "$work/build"
fresh_clone "$work/build/kestrune"
# The clone's history is kept out of the build's folder, to ask afterwards what the build left.
mv "$work/build/kestrune/.git" "$work/git"

# as_builder COMMAND...: runs COMMAND as the user who builds: nobody when this is root.
if [ "$(id -u)" -eq 0 ]; then
  builder_uid=$(id -u nobody)
  builder_gid=$(id -g nobody)
  mkdir "$work/home"
  chown -R "$builder_uid:$builder_gid" "$work/build" "$work/home"
  as_builder() {
    setpriv --reuid="$builder_uid" --regid="$builder_gid" --clear-groups \
      env HOME="$work/home" "$@"
  }
  echo "package leg: building as nobody ($builder_uid), not root"
else
  as_builder() { env "$@"; }
fi

# Only the builder may enter the build's folder while the suite runs in it: no test may need
# another user to reach the build. apt's own user reads the packages from it afterwards.
chmod 700 "$work/build"
started=$SECONDS
jobs=$(nproc)
if ! (cd "$work/build/kestrune" &&
  as_builder DEB_BUILD_OPTIONS="parallel=$jobs" dpkg-buildpackage -us -uc -b \
    > "$work/build.log" 2>&1); then
  tail -n 60 "$work/build.log"
  echo "package leg: dpkg-buildpackage failed (the whole log: $work/build.log)" >&2
  trap - EXIT
  exit 1
fi
chmod 755 "$work/build"
echo "package leg: built in $((SECONDS - started)) s; $(grep -E -m 1 'tests passed|tests failed' \
  "$work/build.log"), these skipped:"
grep -E '^[[:space:]]+[0-9]+ - .*\(Skipped\)$' "$work/build.log" || echo "  none"
# All that the build leaves in the source tree is ignored by git (and removed by the clean rule).
untracked=$(git -c safe.directory='*' --git-dir="$work/git" --work-tree="$work/build/kestrune" \
  status --porcelain)
if [ -n "$untracked" ]; then
  echo "package leg: the build leaves files that git does not ignore:" >&2
  echo "$untracked" >&2
  exit 1
fi

cd "$work/build"
for deb in kestrune_*.deb kestrune-check_*.deb; do
  echo "--- dpkg -c $deb"
  dpkg -c "$deb"
  echo "Depends: $(dpkg-deb -f "$deb" Depends)"
done
# What each package needs at run time, as ${shlibs:Depends} found it: kestrune's programs the C
# and C++ runtimes alone; kestrune-check libgme's, libz80ex's and (for kestrune-rip)
# libspectrum's runtime packages besides.
depends_of() { dpkg-deb -f "$1" Depends | tr ',' '\n' | sed -E 's/^ +//; s/ .*//' | sort -u; }
builder_depends=$(depends_of kestrune_*.deb | paste -sd ' ')
check_depends=$(depends_of kestrune-check_*.deb | paste -sd ' ')
[ "$builder_depends" = "libc6 libgcc-s1 libstdc++6" ] ||
  { echo "package leg: kestrune depends on $builder_depends" >&2; exit 1; }
for runtime in libgme0 libz80ex1 libspectrum8; do
  [[ " $check_depends " == *" $runtime "* ]] ||
    { echo "package leg: kestrune-check does not depend on $runtime: $check_depends" >&2; exit 1; }
done

echo "--- lintian"
# Every tag shown, infos too; an error or a warning fails the leg.
lintian_status=0
as_builder lintian --display-info --fail-on error,warning kestrune_*.changes \
  > "$work/lintian.txt" 2>&1 || lintian_status=$?
cat "$work/lintian.txt"
if ((lintian_status != 0)) || grep -qE '^[EW]: ' "$work/lintian.txt"; then
  echo "package leg: lintian reports errors or warnings, or failed (status $lintian_status)" >&2
  exit 1
fi
echo "lintian: no error, no warning ($(grep -c '^[IPXO]: ' "$work/lintian.txt" || true) other tags)"

echo "--- install"
as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
  ./kestrune_*_"$(dpkg --print-architecture)".deb \
  ./kestrune-check_*_"$(dpkg --print-architecture)".deb > "$work/install.log" 2>&1 ||
  { cat "$work/install.log"; exit 1; }
installed=1
dpkg -L "${packages[@]}" | sort -u > "$work/package-paths"
for program in kestrune kestrune-check kestrune-unpack kestrune-rip kestrune-fix; do
  [ "$(command -v "$program")" = "/usr/bin/$program" ] ||
    { echo "package leg: $program is not /usr/bin/$program" >&2; exit 1; }
done

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The installed example, in a folder of its own, as the README says to use it.
tune=$work/tune
mkdir "$tune"
cp /usr/share/doc/kestrune/examples/* "$tune"/
(cd "$tune" && kestrune tune.ini) || fail "kestrune tune.ini failed"
[ "$(head -c 8 "$tune/tune.ay")" = ZXAYEMUL ] || fail "kestrune wrote no tune.ay"
echo "\$ kestrune-check tune.ay"
(cd "$tune" && kestrune-check tune.ay) || fail "kestrune-check tune.ay found an error or failed"
echo "\$ kestrune-unpack tune.ay --verify"
verify=$(cd "$tune" && kestrune-unpack tune.ay --verify -o unpacked) ||
  fail "kestrune-unpack --verify failed"
echo "$verify"
grep -q identical <<< "$verify" || fail "the unpacked example does not rebuild identical"
echo "\$ kestrune-fix --in-place tune.ay"
fixed=$(cd "$tune" && kestrune-fix --in-place tune.ay) || fail "kestrune-fix found the example wanting"
echo "$fixed"
[ "$fixed" = "tune.ay: nothing to mend" ] || fail "kestrune-fix says \"$fixed\" of the example"

for program in kestrune kestrune-check kestrune-unpack kestrune-fix; do
  page=$(man -w "$program" 2>/dev/null) || page=
  [ "$page" = "/usr/share/man/man1/$program.1.gz" ] ||
    fail "man -w $program finds \"$page\", not /usr/share/man/man1/$program.1.gz"
  [ -f "/usr/share/bash-completion/completions/$program" ] ||
    fail "no bash completion for $program"
  [ -f "/usr/share/zsh/vendor-completions/_$program" ] || fail "no zsh completion for $program"
done
echo "man -w: $(man -w kestrune kestrune-check kestrune-unpack kestrune-fix | tr '\n' ' ')"

# bash: bash-completion's loader finds each file by the command's name, and the functions
# complete options, the values of options and the files each program takes.
# complete_in FOLDER WORD...: what bash offers for the last WORD, one a line, sorted.
complete_in() {
  local folder=$1
  shift
  (cd "$folder" && bash --norc --noprofile -c '
    . /usr/share/bash-completion/bash_completion
    __load_completion "$1" || exit 1
    function=$(complete -p "$1" | sed -nE "s/.* -F ([^ ]+) .*/\1/p")
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMP_LINE="$*"
    COMP_POINT=${#COMP_LINE}
    "$function" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf "%s\n" "${COMPREPLY[@]}" | sort' bash "$@")
}
expect_completion() {
  local expected=$1 actual
  shift
  actual=$(complete_in "$tune" "$@" | paste -sd ' ')
  [ "$actual" = "$expected" ] ||
    fail "bash completes \"$*\" to \"$actual\", not \"$expected\""
}
mkdir "$tune/folder"
expect_completion "tune.ini" kestrune tu
expect_completion "--verify --version" kestrune-unpack --ve
expect_completion "tune.ay" kestrune-unpack t
expect_completion "folder unpacked" kestrune-unpack -o ""
expect_completion "--no-play" kestrune-check --no
expect_completion "tune.ay tune.ini" kestrune-check tune
expect_completion "all none zero" kestrune-fix --lengths ""
echo "bash: the loader finds the four completions; they complete options, values and files"

# zsh: its completion system, started as a user's would be, knows a function for each program.
zsh_functions=$(zsh -f -c 'autoload -U compinit && compinit -u -d "$1" &&
  print -r -- "$_comps[kestrune] $_comps[kestrune-check] $_comps[kestrune-unpack] $_comps[kestrune-fix]"' \
  zsh "$work/zcompdump")
[ "$zsh_functions" = "_kestrune _kestrune-check _kestrune-unpack _kestrune-fix" ] ||
  fail "zsh's compinit gives the programs \"$zsh_functions\", not their completion functions"
echo "zsh: compinit finds _kestrune, _kestrune-check, _kestrune-unpack and _kestrune-fix"

echo "--- purge"
as_root env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq "${packages[@]}" \
  > "$work/purge.log" 2>&1 || { cat "$work/purge.log"; exit 1; }
installed=0
left=0
while read -r path; do
  if [ -d "$path" ] && [ ! -L "$path" ]; then
    # A folder stays when another package has it too or holds files of others in it.
    if [ -z "$(ls -A "$path")" ] && ! dpkg -S "$path" > /dev/null 2>&1; then
      fail "left behind: the empty folder $path"
      left=$((left + 1))
    fi
  elif [ -e "$path" ] || [ -L "$path" ]; then
    fail "left behind: $path"
    left=$((left + 1))
  fi
done < "$work/package-paths"
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ -z $status || $status == *" not-installed" ]] ||
    fail "$package is \"$status\" after the purge, not gone"
done
echo "purge: none of the $(wc -l < "$work/package-paths") paths of the packages is left"

((failures == 0)) || exit 1
echo "package leg: passed in $SECONDS s"
