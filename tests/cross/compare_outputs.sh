#!/usr/bin/env bash
# Runs two builds of kestrune on the same scripts and compares, byte for byte, what each prints,
# its exit status and the .ay file it writes. The scripts: the bundled example, files of many
# songs whose lengths are time values in every form (the frame rounding, ties included), and
# scripts that end in each kind of report.
#
# Usage: compare_outputs.sh REFERENCE_PROGRAM 'LAUNCHER WORDS' PROGRAM
# (the launcher may be empty: '' for a native program, 'wine' or 'qemu-aarch64 -L ...').
set -euo pipefail
reference=$(realpath "$1")
launcher=$2
program=$(realpath "$3")
examples=$(realpath "$(dirname "$0")/../../examples")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/cases"
cd "$work/cases"
cp "$examples"/tune.ini "$examples"/*.bin .
printf '\x01\x02\x03\x04' > block.bin

# Time values: the forms of the language and deterministic pseudo-random ones, many of them on
# the half-frame ties where the rounding of the extended precision shows.
awk 'BEGIN {
  k = split("0:0.01|0:0.05|0:0.25|0:0.75|3:25.5|0:1|1:0|1: 30|21:50.7|1500|$5DC|x1:0|$A:0|1:.|" \
            "-1:90|0:1e1|0:.5e+1|0:+2.5|0:+2.5e-0|1:-30.01|0:   7.77|0X1:0|0x2:1E-1|$0:59.999|#10", fixed, "|")
  n = 0
  for (i = 1; i <= k; i++) values[n++] = fixed[i]
  state = 12345
  while (n < 2000) {
    state = (state * 1103515245 + 12345) % 2147483648; r = state
    minutes = r % 12
    state = (state * 1103515245 + 12345) % 2147483648; s = state % 600000
    kind = n % 4
    if (kind == 0) value = minutes ":" sprintf("%d.%02d", int(s / 10000), (s % 100) < 50 ? (2 * (s % 50) + 1) : s % 100)
    else if (kind == 1) value = minutes ":" sprintf("%d.%d", int(s / 10000), s % 10000)
    else if (kind == 2) value = minutes ":" sprintf("%de-3", s)
    else value = minutes ":" sprintf("%.6f", s / 10000.0)
    values[n++] = value
  }
  for (i = 0; i < n; i++) {
    file = sprintf("times%02d.ini", int(i / 200))
    if (i % 200 == 0) printf "author = times\r\n" > file
    printf "newsong\r\nsonglength = %s\r\nfadelength = %s\r\ncodename = block.bin\r\ncodeaddress = #8000\r\n", values[i], values[n - 1 - i] > file
  }
}'

# One script for each kind of report.
report_case() { printf "$2" > "$1.ini"; }
report_case bad-line 'newsong\r\nbogus\r\n'
report_case unknown-key 'nosuchkey = 1\r\n'
report_case no-song 'name = x\r\n'
report_case bad-number 'newsong\r\nstack = 12x\r\n'
report_case bad-time 'newsong\r\nsonglength = 1:x\r\n'
report_case long-time 'newsong\r\nsonglength = 21:50.71\r\n'
report_case zero-length 'newsong\r\nsonglength = 0:0.004\r\n'
report_case first-song ''
report_case no-files 'newsong\r\nsonglength = 5\r\n'
report_case missing-block 'newsong\r\nsonglength = 5\r\ncodename = absent.bin\r\ncodeaddress = #8000\r\n'
report_case too-high 'newsong\r\nsonglength = 5\r\ncodename = block.bin\r\ncodeaddress = #FFFE\r\n'
report_case lf-only 'newsong\nsonglength = 5\n'
report_case ctrl-z 'author = a\r\n\x1anewsong\r\n'

run_all() {  # folder, launcher words..., program
  local folder=$1
  shift
  rm -rf "$folder"
  cp -r "$work/cases" "$folder"
  (
    cd "$folder"
    for script in *.ini missing.ini; do
      set +e
      "$@" "$script" > "${script%.ini}.stdout" 2> /dev/null
      echo $? > "${script%.ini}.status"
      set -e
    done
  )
}
run_all "$work/reference" "$reference"
# shellcheck disable=SC2086  # the launcher is words
run_all "$work/target" $launcher "$program"

# The program's file name shows in the first line of a failure report; it differs by design
# ("kestrune" and "kestrune.exe") and is made alike before the comparison.
for side in reference target; do
  sed -i -e 's/ in module [^ ]* at / in module PROGRAM at /' "$work/$side"/*.stdout
done
count=$(ls "$work/reference" | wc -l)
if diff -r "$work/reference" "$work/target" > "$work/differences"; then
  ays=$(ls "$work/reference"/*.ay | wc -l)
  echo "same outputs: ${count} files ($(ls "$work/reference"/*.ini | wc -l) scripts, ${ays} .ay files)"
else
  echo "outputs differ:" >&2
  head -40 "$work/differences" >&2
  exit 1
fi
