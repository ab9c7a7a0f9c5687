#!/usr/bin/env bash
# Frames per second of object drawing in Korvane and in Irrlicht (OpenGL driver) on the same
# scenes, window, camera and light (bench/render_bench.cpp), with and without the multisampled
# pixel format. Each case runs ROUNDS times in its own process, Korvane and Irrlicht taking turns
# so that both see the same machine load; the medians and their ratios are printed.
# Usage: bench/render_compare.sh [ROUNDS] [BUILD_DIR]
set -euo pipefail
rounds=${1:-3}
build=${2:-build}
bench="$build/bench/render_bench"
[ -x "$bench" ] || { echo "no $bench: build the benchmarks first" >&2; exit 1; }

if [ -z "${KORVANE_RENDER_COMPARE_INNER:-}" ]; then
  # One X server for the whole run; -noreset keeps it from restarting between the programs,
  # which would refuse the next program's connection for a moment.
  KORVANE_RENDER_COMPARE_INNER=1 exec xvfb-run -a -s "-screen 0 1600x1200x24 -noreset" "$0" "$rounds" "$build"
fi

scenes=(HighPolyObject TexturedCubes)
samples=(1 0)
results=$(mktemp)
trap 'rm -f "$results"' EXIT

for ((round = 1; round <= rounds; round++)); do
  for scene in "${scenes[@]}"; do
    for ms in "${samples[@]}"; do
      for program in Korvane Irrlicht; do
        name="BM_${program}${scene}/${ms}/"
        line=$("$bench" --benchmark_filter="^${name}" --benchmark_min_time=2 2>/dev/null | grep "^BM_" || true)
        fps=$(printf '%s\n' "$line" | sed -n 's/.*frames\/s=\([0-9.]*\).*/\1/p')
        echo "$program $scene $ms ${fps:-0}" >> "$results"
      done
    done
  done
done

median() { sort -n | awk '{v[NR] = $1} END {if (NR == 0) print 0; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

printf '%-16s %-12s %12s %12s %8s\n' scene multisample korvane_fps irrlicht_fps ratio
for scene in "${scenes[@]}"; do
  for ms in "${samples[@]}"; do
    k=$(awk -v s="$scene" -v m="$ms" '$1 == "Korvane" && $2 == s && $3 == m {print $4}' "$results" | median)
    i=$(awk -v s="$scene" -v m="$ms" '$1 == "Irrlicht" && $2 == s && $3 == m {print $4}' "$results" | median)
    ratio=$(awk -v k="$k" -v i="$i" 'BEGIN {if (i > 0) printf "%.2f", k / i; else print "n/a"}')
    printf '%-16s %-12s %12.2f %12.2f %8s\n' "$scene" "$([ "$ms" = 1 ] && echo 4x || echo off)" "$k" "$i" "$ratio"
  done
done
