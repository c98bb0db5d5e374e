#!/usr/bin/env bash
# Times kestrune-fix over a collection of real files, against the emulation it rests on:
#   - the sample files (../shared/ay-samples, or $KESTRUNE_AY_SAMPLES) copied into a temporary
#     folder until it holds FILES files, each copy under a name of its own;
#   - kestrune-check --no-play --length over the folder: one length search of every song;
#   - kestrune-fix --dry-run over it: the lengths of the songs whose length is 0, then the proof
#     of every song of every file that changes (the input's song and the mended one, side by
#     side), nothing written; and with --lengths none, the proof alone.
#
#   bench/fix_collection.sh [ROUNDS] [FILES] [JOBS]
#
# ROUNDS (default 1) runs of each command, interleaved; the median is reported. FILES defaults
# to 10000, JOBS (-j of both programs) to 8. Builds a release build of its own
# in build/bench. Nothing is asserted: the figures are for the README.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-1}
count=${2:-10000}
jobs=${3:-8}
samples=${KESTRUNE_AY_SAMPLES:-$root/../shared/ay-samples}
if ! compgen -G "$samples/*.ay" >/dev/null; then
  echo "fix_collection.sh: no .ay files in $samples (set KESTRUNE_AY_SAMPLES)" >&2
  exit 2
fi

build=$root/build/bench
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" --target kestrune-fix kestrune-check kestrune_bench_time \
  >/dev/null
fix=$build/kestrune-fix
check=$build/kestrune-check
timer=$build/bench/kestrune_bench_time

work=$(mktemp -d "${BENCH_DIR:-${TMPDIR:-/tmp}}/kestrune-fix-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/collection"
made=0
for ((copy = 0; made < count; copy++)); do
  for file in "$samples"/*.ay; do
    ((made < count)) || break
    cp "$file" "$work/collection/$(printf '%05d' "$copy")-$(basename "$file")"
    made=$((made + 1))
  done
done
bytes=$(cat "$work/collection"/* | wc -c)

echo "kestrune-fix over a collection: $(nproc) processors, -j $jobs, $rounds rounds, $(uname -srm)"
echo "$count files ($(ls "$samples"/*.ay | wc -l) samples repeated), $bytes bytes"
"$fix" --dry-run -q -j "$jobs" "$work/collection" | tail -n 1 || true
echo

{
  read -r length _ _ length_rss
  read -r mend _ _ mend_rss
  read -r proof _ _ proof_rss
} < <("$timer" "$rounds" "$check" --no-play --length -j "$jobs" -q "$work/collection" \
  ::: "$fix" --dry-run -q -j "$jobs" "$work/collection" \
  ::: "$fix" --dry-run -q --lengths none -j "$jobs" "$work/collection")

ms() { awk -v s="$1" 'BEGIN { printf "%.0f ms", s * 1000 }'; }
rate() { awk -v s="$1" -v n="$count" 'BEGIN { printf "%.0f files/s", n / s }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
printf '%-46s %-10s %-14s %-16s %s\n' "run (median of $rounds)" time rate "x length search" "peak RSS"
printf '%-46s %-10s %-14s %-16s %s KiB\n' "kestrune-check --length (every song once)" \
  "$(ms "$length")" "$(rate "$length")" 1.00 "$length_rss"
printf '%-46s %-10s %-14s %-16s %s KiB\n' "kestrune-fix --dry-run (lengths and proof)" \
  "$(ms "$mend")" "$(rate "$mend")" "$(ratio "$mend" "$length")" "$mend_rss"
printf '%-46s %-10s %-14s %-16s %s KiB\n' "kestrune-fix --dry-run --lengths none (proof)" \
  "$(ms "$proof")" "$(rate "$proof")" "$(ratio "$proof" "$length")" "$proof_rss"
