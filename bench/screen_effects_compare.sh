#!/usr/bin/env bash
# Cost per frame of each screen effect at 1200 x 800 (bench/screen_effects_bench.cpp): the
# engine's effect against the same GL work issued directly, on an empty scene, 100 textured
# cubes and the demo scene, and the glow against Irrlicht's render-target pass on the cubes.
# Every case runs ROUNDS times in its own process, the cases taking turns so that all see the
# same machine load; medians are printed with the costs (frame time minus the scene's frame
# time without effects) and their ratios.
#
# Times are the CPU time of the drawing thread with Mesa's software rasteriser told to work on
# that thread (LP_NUM_THREADS=0): on a machine shared with other work, wall-clock frame times
# swing by a factor of two between runs, CPU time hardly at all. With a hardware driver the
# variable is ignored and CPU time misses the GPU's work: use the benchmark's real-time column.
# Usage: bench/screen_effects_compare.sh [ROUNDS] [BUILD_DIR]
set -euo pipefail
rounds=${1:-3}
build=${2:-build}
bench="$build/bench/screen_effects_bench"
[ -x "$bench" ] || { echo "no $bench: build the benchmarks first" >&2; exit 1; }

export LP_NUM_THREADS=0
if [ -z "${KORVANE_EFFECTS_COMPARE_INNER:-}" ]; then
  KORVANE_EFFECTS_COMPARE_INNER=1 exec xvfb-run -a -s "-screen 0 1600x1200x24 -noreset" "$0" "$rounds" "$build"
fi

names=(none blur glow bloom bloom-full fade raw-blur raw-glow raw-bloom raw-bloom-full raw-fade)
scenes=(empty cubes demo)
results=$(mktemp)
trap 'rm -f "$results"' EXIT

# The CPU column of the benchmark's line.
ms_of() { sed -n 's/^BM_[^ ]* *[0-9.]* ms *\([0-9.]*\) ms.*/\1/p' | head -1; }

for ((round = 1; round <= rounds; round++)); do
  for scene in 0 1 2; do
    for effect in "${!names[@]}"; do
      ms=$("$bench" --benchmark_filter="^BM_Effect/scene:${scene}/effect:${effect}/ms:1/" --benchmark_min_time=2 2>/dev/null | ms_of)
      echo "${scenes[$scene]} ${names[$effect]} ${ms:-0}" >> "$results"
    done
  done
  for effect in 0 2 7; do
    ms=$("$bench" --benchmark_filter="^BM_Effect/scene:1/effect:${effect}/ms:0/" --benchmark_min_time=2 2>/dev/null | ms_of)
    echo "cubes-1x ${names[$effect]} ${ms:-0}" >> "$results"
  done
  for ms in 1 0; do
    for target in 0 1; do
      t=$("$bench" --benchmark_filter="^BM_IrrlichtCubes/target:${target}/ms:${ms}/" --benchmark_min_time=2 2>/dev/null | ms_of)
      echo "irrlicht-${ms} target-${target} ${t:-0}" >> "$results"
    done
  done
done

median() { sort -n | awk '{v[NR] = $1} END {if (NR == 0) print 0; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
get() { awk -v s="$1" -v n="$2" '$1 == s && $2 == n {print $3}' "$results" | median; }

printf '%-6s %-11s %10s %10s %10s %10s %7s\n' scene effect ms/frame cost raw_ms raw_cost ratio
for scene in "${scenes[@]}"; do
  base=$(get "$scene" none)
  printf '%-6s %-11s %10.1f\n' "$scene" none "$base"
  for effect in blur glow bloom bloom-full fade; do
    ms=$(get "$scene" "$effect")
    raw=$(get "$scene" "raw-$effect")
    awk -v s="$scene" -v e="$effect" -v m="$ms" -v r="$raw" -v b="$base" 'BEGIN {
      c = m - b; rc = r - b
      printf "%-6s %-11s %10.1f %10.1f %10.1f %10.1f %7s\n", s, e, m, c, r, rc, (rc > 0 ? sprintf("%.2f", c / rc) : "n/a") }'
  done
done
for ms in 1 0; do
  label=$([ "$ms" = 1 ] && echo "4 samples" || echo "no multisampling")
  korvane=$([ "$ms" = 1 ] && echo cubes || echo cubes-1x)
  i0=$(get "irrlicht-$ms" target-0)
  i1=$(get "irrlicht-$ms" target-1)
  c=$(get "$korvane" none)
  g=$(get "$korvane" glow)
  r=$(get "$korvane" raw-glow)
  awk -v l="$label" -v i0="$i0" -v i1="$i1" -v g="$g" -v c="$c" -v r="$r" 'BEGIN {
    printf "\n%s: Irrlicht cubes %.1f ms, with a 512 render target added %.1f ms: overhead %.1f ms\n", l, i0, i1, i1 - i0
    printf "%s: Korvane cubes %.1f ms, with glow %.1f ms (same work issued directly %.1f ms): overhead %.1f ms; ratio to Irrlicht %s\n",
           l, c, g, r, g - c, (i1 - i0 > 0 ? sprintf("%.2f", (g - c) / (i1 - i0)) : "n/a") }'
done
