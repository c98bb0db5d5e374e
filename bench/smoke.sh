#!/usr/bin/env bash
# Smoke test of the benchmark inputs: the program accepts what the generator writes.
#   smoke.sh GENERATOR KESTRUNE
# No timing is measured or asserted here; bench/run.sh does that.
set -euo pipefail
gen=$1
kestrune=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() {
  echo "smoke: $*" >&2
  exit 1
}

# Runs the program on a script; its standard output goes to out.txt.
build() {
  local status=0
  "$kestrune" "$1" >out.txt || status=$?
  [ "$status" -eq 0 ] || fail "$1: exit status $status: $(cat out.txt)"
}

# The largest module: silent success, the size the generator worked out on its own, and the
# block files' contents, in table order, as the file's last bytes.
"$gen" maximal 6 "$work" >/dev/null
build maximal.ini
[ ! -s out.txt ] || fail "maximal.ini: $(cat out.txt)"
expected_size=$(cat maximal.size)
[ "$(stat -c %s maximal.ay)" -eq "$expected_size" ] || fail "maximal.ay is not $expected_size bytes"
mapfile -t blocks <maximal.blocks
cat "${blocks[@]}" >blocks.cat
blocks_size=$(stat -c %s blocks.cat)
tail -c "$blocks_size" maximal.ay | cmp -s - blocks.cat || fail "maximal.ay does not end with its block files"

# One song and a run of distinct names: the last name is the one stored, followed by the block.
"$gen" distinct 1000 6 "$work" >/dev/null
build distinct_1000.ini
[ ! -s out.txt ] || fail "distinct_1000.ini: $(cat out.txt)"
last_name=$(tail -n 1 distinct_1000.ini | tr -d '\r')
last_name=${last_name#name = }
# header and song table, song data and points, one block entry and its end, the empty text (no
# author, no misc), the name, the block
expected_size=$((20 + 4 + 14 + 6 + 8 + 1 + ${#last_name} + 1 + 1024))
[ "$(stat -c %s distinct_1000.ay)" -eq "$expected_size" ] || fail "distinct_1000.ay is not $expected_size bytes"

# A long mixed script has exactly the lines asked for, is read to its end without a line error
# and is refused for its song count.
"$gen" mix 20000 6 "$work" >/dev/null
[ "$(wc -l <mix_20000.ini)" -eq 20000 ] || fail "mix_20000.ini does not have 20000 lines"
"$kestrune" mix_20000.ini >out.txt || true
printf 'Number of songs must not be greater than 256\r\n' | cmp -s - out.txt ||
  fail "mix_20000.ini: $(cat out.txt)"
echo "smoke: ok"
