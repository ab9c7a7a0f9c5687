#!/usr/bin/env bash
# Frames per second of stencil shadows in Korvane and in Irrlicht (its shadow volume scene node,
# OpenGL driver) on the same scene, window, camera and light (bench/shadow_bench.cpp): without
# the shadow, with the light still and with the light moving every frame, and what the shadow adds
# to a frame; beside them each engine's time from the mesh to a usable shadow. Then the cost of
# one CSG pair against drawing its two objects plainly.
# Each case runs ROUNDS times in its own process, the programs taking turns so that all see the
# same machine load; the medians and their ratios are printed.
# Usage: bench/shadow_compare.sh [ROUNDS] [BUILD_DIR]
set -euo pipefail
rounds=${1:-5}
build=${2:-build}
bench="$build/bench/shadow_bench"
[ -x "$bench" ] || { echo "no $bench: build the benchmarks first" >&2; exit 1; }

if [ -z "${KORVANE_SHADOW_COMPARE_INNER:-}" ]; then
  # One X server for the whole run; -noreset keeps it from restarting between the programs.
  KORVANE_SHADOW_COMPARE_INNER=1 exec xvfb-run -a -s "-screen 0 1600x1200x24 -noreset" "$0" "$rounds" "$build"
fi

results=$(mktemp)
trap 'rm -f "$results"' EXIT

# One benchmark in a process of its own; records "case frames/s setup_ms".
run() {
  local line fps setup
  line=$("$bench" --benchmark_filter="^BM_$1/" --benchmark_min_time=2 2>/dev/null | grep "^BM_" || true)
  fps=$(printf '%s\n' "$line" | sed -n 's/.*frames\/s=\([0-9.]*\).*/\1/p')
  setup=$(printf '%s\n' "$line" | sed -n 's/.*setup_ms=\([0-9.]*[kM]*\).*/\1/p')
  case "$setup" in
    *k) setup=$(awk -v v="${setup%k}" 'BEGIN {print v * 1000}') ;;
    *M) setup=$(awk -v v="${setup%M}" 'BEGIN {print v * 1000000}') ;;
  esac
  echo "$1 ${fps:-0} ${setup:-0}" >> "$results"
}

for ((round = 1; round <= rounds; round++)); do
  for light in None StillLight MovingLight; do
    run "KorvaneShadow$light"
    run "IrrlichtShadow$light"
  done
  run KorvaneCsgPlain
  run KorvaneCsgPair
done

median() { sort -n | awk '{v[NR] = $1} END {if (NR == 0) print 0; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
column() { awk -v c="$1" -v n="$2" '$1 == c {print $n}' "$results" | median; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (b > 0) printf "%.2f", a / b; else print "n/a"}'; }

# Per-frame cost of the shadow itself: median frame time with it less the median without it.
cost() { awk -v with="$1" -v without="$2" 'BEGIN {if (with > 0 && without > 0) printf "%.1f", 1000 / with - 1000 / without; else print "n/a"}'; }

printf '%-12s %12s %12s %8s %14s %14s %16s %16s\n' light korvane_fps irrlicht_fps ratio \
  korvane_ms irrlicht_ms korvane_setup_ms irrlicht_setup_ms
for light in None StillLight MovingLight; do
  k=$(column "KorvaneShadow$light" 2)
  i=$(column "IrrlichtShadow$light" 2)
  kc=$(cost "$k" "$(column KorvaneShadowNone 2)")
  ic=$(cost "$i" "$(column IrrlichtShadowNone 2)")
  printf '%-12s %12.2f %12.2f %8s %14s %14s %16.2f %16.2f\n' "$light" "$k" "$i" "$(ratio "$k" "$i")" \
    "$kc" "$ic" "$(column "KorvaneShadow$light" 3)" "$(column "IrrlichtShadow$light" 3)"
done
echo "(korvane_ms, irrlicht_ms: what the shadow adds to a frame, in milliseconds)"
plain=$(column KorvaneCsgPlain 2)
pair=$(column KorvaneCsgPair 2)
printf '\n%-12s %12s %12s %8s\n' csg plain_fps pair_fps cost
printf '%-12s %12.2f %12.2f %7sx\n' "two spheres" "$plain" "$pair" "$(ratio "$plain" "$pair")"
