#!/usr/bin/env bash
# A bounded fuzz run: each libFuzzer target for FUZZ_SECONDS (60) seconds, all at once, starting
# from the committed corpus. New inputs go to build/fuzz/corpus-<target>, the first folder named,
# so fuzz/corpus/ stays as committed; a crash leaves build/fuzz/crash-<target>-* and fails the
# leg. About 1.5 minutes with the build.
set -euo pipefail
cd "$(dirname "$0")/../.."

# libFuzzer and the sanitizer runtimes of clang 14.
. .ci/install-packages.sh
install_packages libclang-rt-14-dev

cmake --preset fuzz
cmake --build --preset fuzz -j "$(nproc)"

seconds=${FUZZ_SECONDS:-60}
targets=(script_line_fuzzer number_fuzzer pipeline_fuzzer)
# The song length search's target exists when libz80ex was found.
if cmake --build build/fuzz --target help | grep -q '\bsong_length_fuzzer\b'; then
  cmake --build build/fuzz --target song_length_fuzzer -j "$(nproc)"
  targets+=(song_length_fuzzer)
fi
declare -A pids
for target in "${targets[@]}"; do
  mkdir -p "build/fuzz/corpus-${target}"
  dict=()
  case "$target" in
    number_fuzzer | song_length_fuzzer) ;;
    *) dict=(-dict=fuzz/script.dict) ;;
  esac
  build/fuzz/fuzz/"${target}" -max_total_time="${seconds}" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="build/fuzz/crash-${target}-" "${dict[@]}" \
    "build/fuzz/corpus-${target}" "fuzz/corpus/${target}" >"build/fuzz/${target}.log" 2>&1 &
  pids[$target]=$!
done

failed=0
for target in "${targets[@]}"; do
  status=0
  wait "${pids[$target]}" || status=$?
  log="build/fuzz/${target}.log"
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  coverage=$(grep -E '^#[0-9]+' "$log" | tail -n 1 | grep -oE 'cov: [0-9]+ ft: [0-9]+' || true)
  echo "${target}: ${executions:-?} executions, ${coverage:-no coverage line}, exit ${status}"
  if ((status != 0)); then
    failed=1
    tail -n 40 "$log"
  fi
done
exit "$failed"
