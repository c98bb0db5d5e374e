#!/usr/bin/env bash
# The bash completion of the three programs, against the programs themselves: the options it
# offers are the options each program's --help lists (both ways), an option's value is
# completed as the help names it (a .wav file, a folder, or nothing for a number), and the
# names it offers are the files each program takes, in a folder of odd names. Run by CTest:
#   completion_test.sh bash COMPLETION_DIR BIN_DIR
#   completion_test.sh zsh COMPLETION_DIR BIN_DIR    (exits 77, skipped, without zsh)
# The zsh half types each line into an interactive zsh in a pseudo-terminal (zsh_complete.zsh).
set -uo pipefail
shell=$1 completion_dir=$2 bin_dir=$3
here=$(cd "$(dirname "$0")" && pwd)
export LC_ALL=C
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

if [ "$shell" = zsh ] && ! command -v zsh > /dev/null; then
  echo "zsh completion not tried: no zsh here (Debian package zsh)"
  exit 77
fi

# help_options PROGRAM: the options --help lists, one a line, sorted: those of its usage lines
# and of the first column of its option lines (prose that names an option is not read).
help_options() {
  "$bin_dir/$1" --help | awk -v program="$1" '
    $1 == "Usage:" || $1 == program { sub(/^[[:space:]]*(Usage:)?[[:space:]]*/, ""); print; next }
    /^[[:space:]]+-/ { sub(/^[[:space:]]+/, ""); sub(/  .*/, ""); print }' |
    grep -oE '(^|[^[:alnum:]-])--?[[:alpha:]][[:alnum:]-]*' | sed -E 's/^[^-]+//' | sort -u
}

# value_options PROGRAM: "OPTION VALUE" for each option that takes a value, as --help writes
# them ("--seconds S", "-j N", "--wav OUT.wav", "-o DIR").
value_options() {
  "$bin_dir/$1" --help | grep -oE '(^|[ [,])--?[[:alpha:]][[:alnum:]-]* [A-Z][A-Za-z.]*' |
    sed -E 's/^[ [,]//' | sort -u
}

# offered FOLDER PROGRAM WORD...: what the completion offers for the last WORD of the line
# "PROGRAM WORD...", typed in FOLDER, one a line, sorted.
offered() {
  local folder=$1
  shift
  if [ "$shell" = bash ]; then
    (cd "$folder" && bash --norc --noprofile -c '
      . "$1/bash/$2" || exit 1
      function=$(complete -p "$2" | sed -nE "s/.* -F ([^ ]+) .*/\1/p")
      shift
      COMP_WORDS=("$@")
      COMP_CWORD=$(($# - 1))
      "$function" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" 2> /dev/null
      printf "%s\n" "${COMPREPLY[@]}"' bash "$completion_dir" "$@") | sed '/^$/d' | sort -u
  else
    (cd "$folder" && zsh -f "$here/zsh_complete.zsh" "$completion_dir/zsh" "$work/zcompdump" "$@") |
      sed -E 's:/$::; /^$/d' | sort -u
  fi
}

work=$(mktemp -d "${TMPDIR:-/tmp}/kestrune-completion.XXXXXX")
trap 'rm -rf "$work"' EXIT
files=$work/files
mkdir -p "$files/folder"
touch "$files/a.ini" "$files/B.AY" "$files/c.ay" "$files/d.txt" "$files/e.wav" "$files/-odd.ay" \
  "$files/with space.ay"

# expect PROGRAM EXPECTED WORD...: the completion of "PROGRAM WORD..." in the folder of odd
# names is EXPECTED (names separated by "|").
expect() {
  local program=$1 expected=$2 actual
  shift 2
  actual=$(offered "$files" "$program" "$@" | paste -sd '|')
  [ "$actual" = "$expected" ] ||
    fail "$shell: \"$program $*\" completes to \"$actual\", not \"$expected\""
}

# The options, both ways: every option --help lists is offered after "-", and nothing else is.
# In an empty folder, where no file name starting with a dash can be offered too.
mkdir "$work/empty"
programs=(kestrune kestrune-check kestrune-unpack)
# kestrune-rip is built where libspectrum and libz80ex are, kestrune-fix where libz80ex is.
[ -x "$bin_dir/kestrune-rip" ] && programs+=(kestrune-rip)
[ -x "$bin_dir/kestrune-fix" ] && programs+=(kestrune-fix)
for program in "${programs[@]}"; do
  help=$(help_options "$program")
  [ -n "$help" ] || fail "no options read from $program --help"
  at_start=$(offered "$work/empty" "$program" -)
  missing=$(comm -23 <(echo "$help") <(echo "$at_start") | paste -sd ' ')
  [ -z "$missing" ] || fail "$shell: $program - does not offer $missing"
  extra=$(comm -13 <(echo "$help") <(echo "$at_start"))
  extra=$(echo "$extra" | paste -sd ' ')
  [ -z "$extra" ] || fail "$shell: $program - offers $extra, which $program --help does not list"
done

# The value of each option that takes one: the files its name says, or nothing for a number.
for program in kestrune-check kestrune-unpack "${rip[@]}"; do
  while read -r option value; do
    case $value in
      *.wav) expect "$program" "e.wav|folder" "$option" "" ;;
      DIR) expect "$program" "folder" "$option" "" ;;
      FILE) expect "$program" "$(cd "$files" && ls -A | sort | paste -sd '|')" "$option" "" ;;
      *) expect "$program" "" "$option" "" ;;
    esac
  done < <(value_options "$program")
done
[ -n "$(value_options kestrune-check)" ] || fail "no options with a value read from kestrune-check --help"

# The names each program takes, and folders on the way to them; a name starting with a dash
# only where it cannot be an option.
expect kestrune "a.ini|folder" ""
expect kestrune "" a.ini ""
expect kestrune-check "-odd.ay|B.AY|a.ini|c.ay|folder|with space.ay" ""
expect kestrune-check "-odd.ay|B.AY|a.ini|c.ay|folder|with space.ay" --seconds 3 ""
expect kestrune-check "-odd.ay" -- -
expect kestrune-check "c.ay" --json c
expect kestrune-unpack "-odd.ay|B.AY|c.ay|folder|with space.ay" ""
expect kestrune-unpack "-odd.ay" --verify -- -
# kestrune-unpack takes --help and --version only as its sole argument.
expect kestrune-unpack "--verify" c.ay --ver
# kestrune-fix: .ay files and folders, the words of its choices, nothing for a number.
expect kestrune-fix "-odd.ay|B.AY|c.ay|folder|with space.ay" ""
expect kestrune-fix "-odd.ay" -- -
expect kestrune-fix "-odd.ay|B.AY|c.ay|folder|with space.ay" c.ay -o ""
expect kestrune-fix "all|none|zero" --lengths ""
expect kestrune-fix "ascii|keep" --texts ""
expect kestrune-fix "" -j ""

if ((${#rip[@]})); then
  mkdir -p "$work/snapshots/folder"
  touch "$work/snapshots/"{g.z80,H.SNA,i.szx,j.ay,k.txt}
  files=$work/snapshots expect kestrune-rip "H.SNA|folder|g.z80|i.szx" ""
  files=$work/snapshots expect kestrune-rip "H.SNA|folder|g.z80|i.szx" --json ""
fi

((failures == 0)) || exit 1
echo "$shell completion: the options of the three programs' --help, their values and their files"
