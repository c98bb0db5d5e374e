#!/usr/bin/env bash
# Runs the programs of two builds over the same inputs and compares what they do, byte for
# byte: standard output, standard error, exit status and every file they write.
#
#   scripts/compare-builds.sh OLD NEW
#
# OLD and NEW are folders holding kestrune, kestrune-check and kestrune-unpack (a build folder
# such as build/dev, or a folder of installed programs); kestrune-fix and kestrune-rip are
# compared too when both folders hold them. The inputs: the example (examples/tune.ini), the fuzz
# corpora (fuzz/corpus/*), the real files of ../shared/ay-samples and the snapshots of
# ../shared/snapshots when those folders are there, and the benchmark inputs when NEW's build
# folder holds their generators (bench/kestrune_bench_gen, bench/kestrune_bench_collection). Each run happens in a
# fresh folder of its own; only the names of those folders and of the program folders are
# neutralised in what the programs print. Prints a summary and exits 1 on any difference.
set -euo pipefail
old=$(cd "${1:?usage: compare-builds.sh OLD_BUILD_DIR NEW_BUILD_DIR}" && pwd)
new=$(cd "${2:?usage: compare-builds.sh OLD_BUILD_DIR NEW_BUILD_DIR}" && pwd)
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
samples=${KESTRUNE_SAMPLES_DIR:-$source_dir/../shared/ay-samples}
snapshots=${KESTRUNE_SNAPSHOTS_DIR:-$source_dir/../shared/snapshots}
for side in "$old" "$new"; do
  for program in kestrune kestrune-check kestrune-unpack; do
    [ -x "$side/$program" ] || { echo "compare-builds: no $side/$program" >&2; exit 2; }
  done
done

work=$(mktemp -d "${TMPDIR:-/tmp}/compare-builds.XXXXXX")
# COMPARE_KEEP=1 keeps the folder of the runs and says where it is.
if [ -n "${COMPARE_KEEP:-}" ]; then echo "compare-builds: the runs are in $work"; else trap 'rm -rf "$work"' EXIT; fi
inputs=$work/inputs
mkdir -p "$inputs"/{example,corpus,corpus_ini,samples,samples_out/out,snapshots,bench,collection,empty}

# The inputs, made once; each run gets a copy of one set.
cp "$source_dir"/examples/tune.ini "$source_dir"/examples/*.bin "$inputs/example/"
for corpus in "$source_dir"/fuzz/corpus/*/; do
  name=$(basename "$corpus")
  for f in "$corpus"*; do
    [ -f "$f" ] || continue
    cp "$f" "$inputs/corpus/$name-$(basename "$f")"
    cp "$f" "$inputs/corpus_ini/$name-$(basename "$f").ini"
  done
done
if [ -d "$samples" ]; then
  find "$samples" -maxdepth 1 -type f -name '*.ay' -exec cp {} "$inputs/samples/" \;
fi
# kestrune-fix -o writes into a folder that must be there.
cp -a "$inputs/samples/." "$inputs/samples_out/"
if [ -d "$snapshots" ]; then
  find "$snapshots" -maxdepth 1 -type f \( -name '*.z80' -o -name '*.sna' -o -name '*.szx' \) \
    -exec cp {} "$inputs/snapshots/" \;
fi
gen=$new/bench/kestrune_bench_gen
collection=$new/bench/kestrune_bench_collection
if [ -x "$gen" ]; then
  "$gen" mix 2000 7 "$inputs/bench" >/dev/null
  "$gen" distinct 500 7 "$inputs/bench" >/dev/null
  "$gen" maximal 7 "$inputs/bench" >/dev/null
fi
if [ -x "$collection" ]; then
  "$collection" 40 12 "$inputs/collection" >/dev/null
  rm -f "$inputs/collection/files.list"
fi

runs=0
same=0
differences=()
# run NAME INPUT_SET PROGRAM ARGUMENTS...: the program of each build in a fresh copy of the set.
run() {
  local name=$1 set=$2 program=$3
  shift 3
  local side bin dir result
  for side in old new; do
    if [ "$side" = old ]; then bin=$old; else bin=$new; fi
    dir=$work/$side/$name
    result=$work/$side.result/$name
    mkdir -p "$dir" "$result"
    cp -a "$inputs/$set/." "$dir/"
    local status=0
    (cd "$dir" && "$bin/$program" "$@" >"$result/stdout" 2>"$result/stderr" </dev/null) || status=$?
    echo "$status" >"$result/status"
    # What varies legitimately: the run's own folder and the folder of the programs.
    sed -i -e "s|$dir|@RUN@|g" -e "s|$bin|@BUILD@|g" "$result/stdout" "$result/stderr"
    (cd "$dir" && find . -type f -print0 | sort -z | xargs -0 -r sha256sum) >"$result/files"
  done
  runs=$((runs + 1))
  local what=""
  for part in stdout stderr status files; do
    cmp -s "$work/old.result/$name/$part" "$work/new.result/$name/$part" || what+=" $part"
  done
  if [ -z "$what" ]; then
    same=$((same + 1))
  else
    differences+=("$name ($program $*):$what")
    diff "$work/old.result/$name/${what# }" "$work/new.result/$name/${what# }" 2>/dev/null |
      head -5 | sed 's/^/    /' >"$work/$runs.diff" || true
    differences+=("$(cat "$work/$runs.diff")")
  fi
}

list() { (cd "$inputs/$1" && find . -maxdepth 1 -type f -name "$2" -printf '%P\n' | sort); }

# kestrune: its options, the example, every corpus file as a script, the benchmark scripts.
run kestrune.help empty kestrune --help
run kestrune.version empty kestrune --version
run kestrune.usage empty kestrune
run kestrune.example example kestrune tune.ini
for f in $(list corpus '*'); do run "kestrune.corpus.$f" corpus kestrune "$f"; done
for f in $(list bench '*.ini'); do run "kestrune.bench.$f" bench kestrune "$f"; done

# kestrune-check: its options, every mode on the example, each real file, the folders.
run check.help empty kestrune-check --help
run check.version empty kestrune-check --version
run check.usage empty kestrune-check
run check.example.ini example kestrune-check tune.ini
run check.example.length example kestrune-check --length tune.ini
run check.example.json example kestrune-check --json tune.ini
run check.example.wav example kestrune-check --wav out.wav --track 1 --seconds 1 tune.ini
for f in $(list samples '*.ay'); do
  run "check.plain.$f" samples kestrune-check "$f"
  run "check.no-play.$f" samples kestrune-check --no-play "$f"
done
for f in $(list samples '*.ay' | head -4); do
  run "check.length.$f" samples kestrune-check --length "$f"
done
run check.json.samples samples kestrune-check --json .
run check.quiet.samples samples kestrune-check -q .
run check.quiet.no-play.samples samples kestrune-check -q --no-play .
run check.json.corpus corpus_ini kestrune-check --json --no-play .
run check.quiet.corpus corpus_ini kestrune-check -q .
run check.quiet.corpus.length corpus kestrune-check -q --no-play .
run check.json.collection collection kestrune-check --json .
run check.quiet.collection collection kestrune-check -q .
run check.bench bench kestrune-check --no-play .

# kestrune-unpack: its options, each file with --verify, and with --lossy into another folder.
run unpack.help empty kestrune-unpack --help
run unpack.version empty kestrune-unpack --version
run unpack.usage empty kestrune-unpack
for set in samples collection; do
  for f in $(list "$set" '*.ay'); do
    run "unpack.verify.$set.$f" "$set" kestrune-unpack --verify -o out "$f"
    run "unpack.lossy.$set.$f" "$set" kestrune-unpack --lossy --verify -o out "$f"
  done
done
for f in $(list corpus '*' | head -20); do
  run "unpack.corpus.$f" corpus kestrune-unpack --lossy -o out "$f"
done

# kestrune-fix and kestrune-rip, where both builds have them.
both() { [ -x "$old/$1" ] && [ -x "$new/$1" ] || { echo "compare-builds: $1 not in both builds, not compared"; false; }; }

# kestrune-fix: its options, a dry run over the real files, and each file mended into a folder.
if both kestrune-fix; then
  run fix.help empty kestrune-fix --help
  run fix.version empty kestrune-fix --version
  run fix.usage empty kestrune-fix
  run fix.example example kestrune-fix --dry-run tune.ini
  run fix.dry-run.samples samples kestrune-fix --dry-run .
  run fix.dry-run.json.samples samples kestrune-fix --dry-run --json .
  for f in $(list samples '*.ay'); do
    run "fix.out.$f" samples_out kestrune-fix -o out/"$f" "$f"
  done
fi

# kestrune-rip: its options, and each snapshot ripped into a folder, by default and over a longer
# tracing window.
if both kestrune-rip; then
  run rip.help empty kestrune-rip --help
  run rip.version empty kestrune-rip --version
  run rip.usage empty kestrune-rip
  for f in $(list snapshots '*'); do
    run "rip.default.$f" snapshots kestrune-rip "$f" -o out
    run "rip.frames.$f" snapshots kestrune-rip "$f" -o out --frames 9000
  done
fi

echo "compare-builds: $runs runs, $same identical, $((runs - same)) different"
if [ "$same" -ne "$runs" ]; then
  printf '  %s\n' "${differences[@]}"
  exit 1
fi
