#!/usr/bin/env bash
# Times kestrune-check over a collection against cat reading the same files, side by side:
#   - a folder of FILES generated .ay files (bench/collection_main.cc: Kestrune's images of
#     seeded random descriptions, one in ten broken the way real files are), structure and
#     findings only (--no-play), as text, as JSON and with -q;
#   - cat of the same files, given by name, its output to /dev/null like kestrune-check's.
#
#   bench/check_collection.sh [ROUNDS] [FILES]
#
# ROUNDS (default 11, at least 10) runs of each command, interleaved; the median is reported.
# FILES defaults to 10000. The files go to a temporary folder under $BENCH_DIR (default $TMPDIR
# or /tmp). Builds a release build of its own in build/bench. Target: the text run within 2x
# cat.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-11}
count=${2:-10000}
if ((rounds < 10)); then
  echo "check_collection.sh: at least 10 rounds, for a median of 10 runs or more" >&2
  exit 2
fi

build=$root/build/bench
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" --target kestrune-check kestrune_bench_collection \
  kestrune_bench_time >/dev/null
check=$build/kestrune-check
gen=$build/bench/kestrune_bench_collection
timer=$build/bench/kestrune_bench_time

work=$(mktemp -d "${BENCH_DIR:-${TMPDIR:-/tmp}}/kestrune-check-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/collection"
"$gen" "$count" 12 "$work/collection" >/dev/null
mapfile -t files <"$work/collection/files.list"
rm "$work/collection/files.list"
bytes=$(cat "${files[@]}" | wc -c)

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
ms() { awk -v s="$1" 'BEGIN { printf "%.1f ms", s * 1000 }'; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f MiB", k / 1024 }'; }
verdict() { awk -v v="$1" -v l="$2" 'BEGIN { print (v <= l ? "met" : "MISSED") }'; }

echo "kestrune-check over a collection: $(nproc) processors, $rounds rounds, $(uname -srm)"
echo "$count files, $bytes bytes, in $work ($(df -T "$work" | awk 'NR == 2 { print $2 }'))"
{ "$check" --no-play "$work/collection" || true; } | tail -n 1
echo

{
  read -r text _ _ text_rss
  read -r json _ _ json_rss
  read -r quiet _ _ quiet_rss
  read -r cat_time _ _ _
} < <("$timer" "$rounds" "$check" --no-play "$work/collection" \
  ::: "$check" --no-play --json "$work/collection" \
  ::: "$check" --no-play -q "$work/collection" \
  ::: cat "${files[@]}")

printf '%-32s %-11s %-8s %-7s %s\n' "run (median of $rounds)" "time" "x cat" "<= 2" "peak RSS"
printf '%-32s %-11s %-8s %-7s %s\n' "cat of the files" "$(ms "$cat_time")" "1.00x" "" ""
for row in "text:$text:$text_rss" "--json:$json:$json_rss" "-q:$quiet:$quiet_rss"; do
  IFS=: read -r name t rss <<<"$row"
  r=$(ratio "$t" "$cat_time")
  printf '%-32s %-11s %-8s %-7s %s\n' "kestrune-check --no-play $name" "$(ms "$t")" "${r}x" \
    "$(verdict "$r" 2)" "$(mib "$rss")"
done
