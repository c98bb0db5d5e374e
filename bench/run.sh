#!/usr/bin/env bash
# Times Kestrune against the copying and reading limits, side by side in one run:
#   - the largest module against `cat` of its block files into one file;
#   - a 1,000,000-line script against `wc -l` on the same file;
#   - scripts of 10^4 to 10^7 lines (a realistic mix, and one where every line interns a new
#     text), for the growth of time and the peak memory.
#
#   bench/run.sh [ROUNDS] [MAX_LINES]
#
# ROUNDS (default 11, at least 10) runs of each command, interleaved; the median is reported.
# MAX_LINES (default 10000000) is the largest script of the scaling table. The inputs go to a
# temporary folder under $BENCH_DIR (default $TMPDIR or /tmp); the largest module is also run in
# /dev/shm when that is a writable memory file system, where flushing the output costs nothing.
# Builds a release build of its own in build/bench.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-11}
max_lines=${2:-10000000}
if ((rounds < 10)); then
  echo "run.sh: at least 10 rounds, for a median of 10 runs or more" >&2
  exit 2
fi

build=$root/build/bench
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target kestrune kestrune_bench_gen kestrune_bench_time \
  >/dev/null
kestrune=$build/kestrune
gen=$build/bench/kestrune_bench_gen
timer=$build/bench/kestrune_bench_time
seed=6

work=$(mktemp -d "${BENCH_DIR:-${TMPDIR:-/tmp}}/kestrune-bench.XXXXXX")
shm_work=
cleanup() {
  rm -rf "$work"
  [ -z "$shm_work" ] || rm -rf "$shm_work"
}
trap cleanup EXIT

# ratio A B: A / B with two decimals.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
ms() { awk -v s="$1" 'BEGIN { printf "%.2f ms", s * 1000 }'; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f MiB", k / 1024 }'; }
# verdict VALUE LIMIT: "met" when VALUE <= LIMIT.
verdict() { awk -v v="$1" -v l="$2" 'BEGIN { print (v <= l ? "met" : "MISSED") }'; }
file_size() { stat -c %s "$1"; }
# The limit on peak memory for a script of SIZE bytes, in KiB: 2 x its size + 8 MiB.
rss_limit_kib() { echo $((2 * $1 / 1024 + 8 * 1024)); }

echo "Kestrune benchmark: $(nproc) processors, $rounds rounds, $(uname -srm)"
echo "inputs in $work ($(df -T "$work" | awk 'NR == 2 { print $2 }'))"
echo

# The largest module, in FOLDER: Kestrune against cat of the block files in output order.
maximal_row() {
  local folder=$1 where=$2
  (
    cd "$folder"
    "$gen" maximal "$seed" . >/dev/null
    mapfile -t blocks <maximal.blocks
    local k c
    {
      read -r k _ _ k_rss
      read -r c _ _ c_rss
    } < <("$timer" "$rounds" "$kestrune" maximal.ini ::: ">cat.out" cat "${blocks[@]}")
    [ "$(file_size maximal.ay)" -eq "$(cat maximal.size)" ] || {
      echo "run.sh: maximal.ay has not the expected size" >&2
      exit 1
    }
    local r
    r=$(ratio "$k" "$c")
    printf '%-34s %-12s %-12s %-8s %-7s %-10s %s\n' "maximal module, $where" "$(ms "$k")" \
      "$(ms "$c")" "${r}x" "$(verdict "$r" 1.5)" "$(mib "$k_rss")" \
      "$(verdict "$k_rss" "$(rss_limit_kib "$(file_size maximal.ini)")")"
  )
}

echo "== Targets (median of $rounds runs each, side by side)"
printf '%-34s %-12s %-12s %-8s %-7s %-10s %s\n' "input" "Kestrune" "baseline" "ratio" \
  "<=" "peak RSS" "memory"
maximal_row "$work" "disk (cat)"
if [ -d /dev/shm ] && [ -w /dev/shm ] && [ "$(df -T /dev/shm | awk 'NR == 2 { print $2 }')" = tmpfs ]; then
  shm_work=$(mktemp -d /dev/shm/kestrune-bench.XXXXXX)
  maximal_row "$shm_work" "tmpfs (cat)"
fi

(
  cd "$work"
  "$gen" mix 1000000 "$seed" . >/dev/null
  {
    read -r k _ _ k_rss
    read -r w _ _ _
  } < <("$timer" "$rounds" "$kestrune" mix_1000000.ini ::: wc -l mix_1000000.ini)
  r=$(ratio "$k" "$w")
  size=$(file_size mix_1000000.ini)
  printf '%-34s %-12s %-12s %-8s %-7s %-10s %s\n' \
    "1M-line mix, $(awk -v s="$size" 'BEGIN { printf "%.1f MB", s / 1e6 }') (wc -l)" \
    "$(ms "$k")" "$(ms "$w")" "${r}x" "$(verdict "$r" 10)" "$(mib "$k_rss")" \
    "$(verdict "$k_rss" "$(rss_limit_kib "$size")")"
)
echo "  ratio limits: maximal module 1.5x cat, 1M lines 10x wc -l;" \
  "memory limit: 2 x script size + 8 MiB"
echo

echo "== Scaling: 10x more lines costs at most 11x the time"
printf '%-9s %-9s %-9s %-12s %-8s %-7s %-12s %-8s %-10s %-10s %s\n' "script" "lines" "size" \
  "Kestrune" "x prev" "<=11" "wc -l" "ratio" "peak RSS" "RSS limit" "memory"
for kind in mix distinct; do
  previous=
  lines=10000
  while ((lines <= max_lines)); do
    (cd "$work" && "$gen" "$kind" "$lines" "$seed" . >/dev/null)
    script=$work/${kind}_$lines.ini
    {
      read -r k _ _ k_rss
      read -r w _ _ _
    } < <(cd "$work" && "$timer" "$rounds" "$kestrune" "$script" ::: wc -l "$script")
    size=$(file_size "$script")
    limit=$(rss_limit_kib "$size")
    growth=-
    growth_verdict=-
    if [ -n "$previous" ]; then
      growth=$(ratio "$k" "$previous")
      growth_verdict=$(verdict "$growth" 11)
    fi
    printf '%-9s %-9s %-9s %-12s %-8s %-7s %-12s %-8s %-10s %-10s %s\n' "$kind" "$lines" \
      "$(awk -v s="$size" 'BEGIN { printf "%.1fMB", s / 1e6 }')" "$(ms "$k")" "$growth" \
      "$growth_verdict" "$(ms "$w")" "$(ratio "$k" "$w")x" "$(mib "$k_rss")" "$(mib "$limit")" \
      "$(verdict "$k_rss" "$limit")"
    rm -f "$script" "${script%.ini}.ay"
    previous=$k
    lines=$((lines * 10))
  done
done
echo "  mix scripts of more than a few thousand lines hold more than 256 songs: Kestrune reads"
echo "  them whole and refuses them at the check, so their time is that of reading the script;"
echo "  distinct scripts are one song whose every further line names it anew, and are built."
