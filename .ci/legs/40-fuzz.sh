#!/usr/bin/env bash
# A bounded fuzz run: each libFuzzer target for FUZZ_SECONDS (60) seconds, all at once, starting
# from the committed corpus. New inputs go to build/fuzz/corpus-<target>, the first folder named,
# so fuzz/corpus/ stays as committed; a crash leaves build/fuzz/crash-<target>-* and fails the
# leg. About 1.5 minutes with the build.
set -euo pipefail
cd "$(dirname "$0")/../.."

# clang 14 with libFuzzer and its sanitizer runtimes.
. .ci/install-packages.sh
install_packages clang libclang-rt-14-dev

cmake --preset fuzz
cmake --build --preset fuzz -j "$(nproc)"

seconds=${FUZZ_SECONDS:-60}
targets=(script_line_fuzzer number_fuzzer pipeline_fuzzer ay_reader_fuzzer ay_round_trip_fuzzer
  check_inspection_fuzzer check_script_fuzzer ay_unpack_fuzzer)
# The song length search's targets and kestrune-fix's exist when libz80ex was found, the play
# gate's when libgme was, the snapshot reader's when libspectrum was too. The list is read whole first: grep -q
# would stop reading it early, and the broken pipe fail the test under pipefail.
build_targets=$(cmake --build build/fuzz --target help)
for target in song_length_fuzzer song_window_fuzzer song_image_fuzzer play_gate_fuzzer \
  snapshot_fuzzer fix_mend_fuzzer; do
  if grep -q "\b${target}\b" <<<"$build_targets"; then
    cmake --build build/fuzz --target "$target" -j "$(nproc)"
    targets+=("$target")
  fi
done

# The reader starts from images built from the pipeline's scripts and, where they are at hand,
# the real files of public collections beside the project; none of them is kept in fuzz/.
seeds=build/fuzz/seeds-ay_reader_fuzzer
rm -rf "$seeds"
build/fuzz/fuzz/make_ay_seeds "$seeds" fuzz/corpus/pipeline_fuzzer
if compgen -G "../shared/ay-samples/*.ay" > /dev/null; then cp ../shared/ay-samples/*.ay "$seeds"/; fi

# The snapshot reader starts from snapshots libspectrum writes, and the real ones beside the
# project where they are at hand.
snapshot_seeds=build/fuzz/seeds-snapshot_fuzzer
if [[ " ${targets[*]} " == *" snapshot_fuzzer "* ]]; then
  cmake --build build/fuzz --target make_snapshot_seeds -j "$(nproc)"
  rm -rf "$snapshot_seeds"
  build/fuzz/fuzz/make_snapshot_seeds "$snapshot_seeds"
  if compgen -G "../shared/snapshots/*.z80" > /dev/null; then cp ../shared/snapshots/*.z80 "$snapshot_seeds"/; fi
fi

declare -A pids
for target in "${targets[@]}"; do
  mkdir -p "build/fuzz/corpus-${target}"
  # The targets that read scripts take their keywords from the dictionary.
  dict=()
  case "$target" in
    script_line_fuzzer | pipeline_fuzzer | ay_round_trip_fuzzer | check_script_fuzzer)
      dict=(-dict=fuzz/script.dict)
      ;;
  esac
  inputs=("fuzz/corpus/${target}")
  limits=()
  case "$target" in
    ay_reader_fuzzer | check_inspection_fuzzer | ay_unpack_fuzzer | song_image_fuzzer | play_gate_fuzzer | \
      fix_mend_fuzzer)
      # The structure of a file lies in its first kilobytes; longer inputs only slow the run.
      inputs=("$seeds")
      [ -d "fuzz/corpus/${target}" ] && inputs+=("fuzz/corpus/${target}")
      limits=(-max_len=2048)
      ;;
    ay_round_trip_fuzzer | check_script_fuzzer) inputs=(fuzz/corpus/pipeline_fuzzer) ;;
    song_window_fuzzer) inputs=(fuzz/corpus/song_length_fuzzer) ;;
    snapshot_fuzzer) inputs=("$snapshot_seeds") ;;
  esac
  # libspectrum's own leaks are not ours to find.
  export LSAN_OPTIONS=
  [ "$target" = snapshot_fuzzer ] && export LSAN_OPTIONS=suppressions=$PWD/fuzz/libspectrum-leaks.supp
  # Inputs that run faster are mutated more often: a 2 KiB input can declare 256 songs with long
  # block lists (the reader follows 64 entries in this build) and take milliseconds, the inputs
  # around it a fraction of one, and at equal energy the few heavy ones took most of the run.
  # They stay in the corpus and are still mutated.
  build/fuzz/fuzz/"${target}" -max_total_time="${seconds}" -timeout=10 -rss_limit_mb=2048 \
    -entropic_scale_per_exec_time=1 -print_final_stats=1 -artifact_prefix="build/fuzz/crash-${target}-" "${dict[@]}" "${limits[@]}" \
    "build/fuzz/corpus-${target}" "${inputs[@]}" >"build/fuzz/${target}.log" 2>&1 &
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
