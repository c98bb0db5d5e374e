#!/usr/bin/env bash
# The speed of kestrune-check --duplicates over a generated collection: SONGS songs (default
# 10,000) in files of 250, each the stepper test tune with an intro and a period of its own, one
# song in ten a copy of an earlier one laid into another file. Builds the release programs, makes
# the files with kestrune, and prints the time and the memory of the run and its last line.
#   bench/duplicates_speed.sh [SONGS] [JOBS]      (JOBS: -j, default one per processor)
set -euo pipefail
songs=${1:-10000}
jobs=${2:-0}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD:-$root/build/bench}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKESTRUNE_WERROR=ON >/dev/null
cmake --build "$build" --target kestrune kestrune-check -j "$(nproc)" >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$root/tests/length/tunes/stepper.bin" "$work/"
per_file=250
for ((first = 0; first < songs; first += per_file)); do
  script="$work/part$((first / per_file)).ini"
  {
    printf 'author = duplicates benchmark\r\nmisc = generated\r\n'
    for ((i = first; i < first + per_file && i < songs; i++)); do
      # One song in ten plays what the song 5,001 before it plays.
      k=$i
      if ((i % 10 == 9 && i > 5000)); then k=$((i - 5001)); fi
      printf 'newsong\r\nname = song %d\r\nsonglength = 1:00\r\n' "$i"
      printf 'hireg = %d\r\nloreg = %d\r\n' $((k % 200)) $((1 + (k / 200) % 200))
      printf 'stack = #7FFE\r\ninit = #8000\r\ninterrupt = #8003\r\n'
      printf 'codename = stepper.bin\r\ncodeaddress = #8000\r\n'
    done
  } >"$script"
  (cd "$work" && "$build/kestrune" "$(basename "$script")" >/dev/null)
done
rm -f "$work"/*.ini
jobs_option=()
if ((jobs > 0)); then jobs_option=(-j "$jobs"); fi
/usr/bin/time -f '%e s, %M KiB at most' "$build/kestrune-check" --duplicates "${jobs_option[@]}" \
  "$work" | tail -1
