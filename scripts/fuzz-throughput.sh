#!/usr/bin/env bash
# How many inputs a fuzz target runs in a campaign: TARGET for SECONDS (600) with WORKERS (6)
# workers of libFuzzer, started as CI's fuzz leg starts the .ay targets (the seed images, the real
# samples beside the project, -max_len=2048, faster inputs mutated more often), in a fresh corpus
# folder. Prints the executions of all workers together and their rate.
#   scripts/fuzz-throughput.sh check_inspection_fuzzer [SECONDS] [WORKERS]
# Needs the fuzz preset built (cmake --preset fuzz && cmake --build --preset fuzz) and the seeds
# CI's leg makes (build/fuzz/seeds-ay_reader_fuzzer).
set -euo pipefail
cd "$(dirname "$0")/.."

target=${1:?usage: $0 TARGET [SECONDS] [WORKERS]}
seconds=${2:-600}
workers=${3:-6}
seeds=build/fuzz/seeds-ay_reader_fuzzer
[ -x "build/fuzz/fuzz/$target" ] || { echo "build/fuzz/fuzz/$target is not built" >&2; exit 2; }
[ -d "$seeds" ] || { echo "$seeds is missing: run .ci/legs/40-fuzz.sh once" >&2; exit 2; }

run=$(mktemp -d "${TMPDIR:-/tmp}/fuzz-throughput.XXXXXX")
trap 'rm -rf "$run"' EXIT
mkdir "$run/corpus"
inputs=("$seeds")
[ -d "fuzz/corpus/$target" ] && inputs+=("fuzz/corpus/$target")
(cd "$run" && "$OLDPWD/build/fuzz/fuzz/$target" -jobs="$workers" -workers="$workers" \
  -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=2048 \
  -entropic_scale_per_exec_time=1 -print_final_stats=1 -artifact_prefix="$run/crash-" \
  corpus "${inputs[@]/#/$OLDPWD/}" >/dev/null 2>&1) || true
executions=$(cat "$run"/fuzz-*.log | sed -n 's/^stat::number_of_executed_units: *//p' |
  awk '{ sum += $1 } END { print sum + 0 }')
crashes=$(find "$run" -maxdepth 1 -name 'crash-*' | wc -l)
echo "$target: $executions executions in ${seconds} s with $workers workers" \
  "($((executions / seconds)) a second), $crashes crashes, $(ls "$run/corpus" | wc -l) inputs kept"
