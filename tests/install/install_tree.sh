#!/usr/bin/env bash
# What `cmake --install` puts under a prefix, as the README says and the Debian packages take
# it: the three programs, a manual page and bash and zsh completion for each, the README and the
# example, and nothing else; and the installed programs build, inspect and unpack the installed
# example. Run by CTest:
#   install_tree.sh CMAKE BUILD_DIR
set -uo pipefail
cmake=$1 build_dir=$2
export LC_ALL=C
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

work=$(mktemp -d "${TMPDIR:-/tmp}/kestrune-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
"$cmake" --install "$build_dir" --prefix "$prefix" > "$work/install.log" 2>&1 ||
  { cat "$work/install.log"; exit 1; }
(cd "$prefix" && find . \( -type f -o -type l \) | sed 's:^\./::' | sort) > "$work/installed"

programs=(kestrune kestrune-check kestrune-unpack)
# kestrune-rip is built where libspectrum and libz80ex are.
if grep -qx "bin/kestrune-rip" "$work/installed"; then programs+=(kestrune-rip); fi
# kestrune-fix where the build has it (it needs libz80ex).
[ -x "$build_dir/kestrune-fix" ] && programs+=(kestrune-fix)
expected=()
for program in "${programs[@]}"; do
  expected+=("bin/$program" "share/man/man1/$program.1"
    "share/bash-completion/completions/$program")
  zsh_file=$(grep -E "^share/zsh/(site-functions|vendor-completions)/_$program\$" "$work/installed")
  [ -n "$zsh_file" ] || fail "no zsh completion for $program in share/zsh/site-functions"
  expected+=("$zsh_file")
done
for file in README.md examples/tune.ini examples/player.bin examples/melody.bin \
  examples/player.asm examples/melody.asm; do
  expected+=("share/doc/kestrune/$file")
done
missing=$(comm -23 <(printf '%s\n' "${expected[@]}" | sort) "$work/installed" | paste -sd ' ')
extra=$(comm -13 <(printf '%s\n' "${expected[@]}" | sort) "$work/installed" | paste -sd ' ')
[ -z "$missing" ] || fail "not installed: $missing"
[ -z "$extra" ] || fail "installed besides: $extra"
for program in "${programs[@]}"; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program cannot be run"
done

# The example, copied out of the documentation as a user would, built by the installed kestrune.
tune=$work/tune
mkdir "$tune"
cp "$prefix/share/doc/kestrune/examples/"* "$tune"/
(cd "$tune" && "$prefix/bin/kestrune" tune.ini) || fail "the installed kestrune did not build the example"
[ "$(head -c 8 "$tune/tune.ay" 2> /dev/null)" = ZXAYEMUL ] || fail "no tune.ay"
(cd "$tune" && "$prefix/bin/kestrune-check" --no-play -q tune.ay > "$work/check.txt") ||
  { cat "$work/check.txt"; fail "the installed kestrune-check finds an error in the example"; }
verify=$(cd "$tune" && "$prefix/bin/kestrune-unpack" tune.ay --verify -o unpacked)
[[ $verify == *"verify: identical"* ]] ||
  fail "the installed kestrune-unpack --verify says \"$verify\", not identical"

((failures == 0)) || exit 1
echo "cmake --install: $(wc -l < "$work/installed") files, the example built, checked and unpacked"
