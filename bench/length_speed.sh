#!/usr/bin/env bash
# The speed of the song length search against libz80ex alone: builds the release benchmark,
# runs each case ROUNDS times in random order (the three ways of running a song side by side)
# and prints, per song, the fastest round of each and the ratios. The fastest round is the one
# least disturbed by the rest of the machine.
#   bench/length_speed.sh [ROUNDS]      (default 15)
set -euo pipefail
rounds=${1:-15}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD:-$root/build/bench}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKESTRUNE_WERROR=ON >/dev/null
cmake --build "$build" --target kestrune_length_bench -j "$(nproc)" >/dev/null
"$build/bench/kestrune_length_bench" --benchmark_repetitions="$rounds" \
    --benchmark_enable_random_interleaving=true --benchmark_format=csv 2>/dev/null |
  awk -F, '
    /^"BM_/ && $0 !~ /_(mean|median|stddev|cv)"/ {
      split($1, part, "/"); way = part[1]; sub(/^"BM_/, "", way); song = $8; gsub(/"/, "", song)
      time = $3 + 0
      if (!((way, song) in best) || time < best[way, song]) best[way, song] = time
      unit[song] = $5; gsub(/"/, "", unit[song]); songs[song] = 1
    }
    END {
      printf "%-12s %14s %14s %14s %9s %9s\n", "song", "libz80ex", "machine", "search",
             "machine/", "search/"
      for (song in songs) {
        bare = best["BareLibz80ex", song]; machine = best["MachineWithoutDetection", song]
        search = best["FindSongLength", song]
        printf "%-12s %11.3f %s %11.3f %s %11.3f %s %9.3f %9.3f\n", song, bare, unit[song],
               machine, unit[song], search, unit[song], machine / bare, search / bare
      }
    }'
