#!/usr/bin/env bash
# The environment view of the demo scene in Korvane against Irrlicht rendering the same scene six
# times into a 512 x 512 render target (bench/texture_effect_bench.cpp), and the surface steps
# against Irrlicht's water node (bench/surface_bench.cpp). Each case runs ROUNDS times in its own
# process, the programs taking turns so that both see the same machine load; medians and ratios
# are printed.
# Usage: bench/texture_effect_compare.sh [ROUNDS] [BUILD_DIR]
set -euo pipefail
rounds=${1:-5}
build=${2:-build}
views="$build/bench/texture_effect_bench"
surfaces="$build/bench/surface_bench"
for program in "$views" "$surfaces"; do
  [ -x "$program" ] || { echo "no $program: build the benchmarks first" >&2; exit 1; }
done

if [ -z "${KORVANE_TEXTURE_EFFECT_COMPARE_INNER:-}" ]; then
  KORVANE_TEXTURE_EFFECT_COMPARE_INNER=1 exec xvfb-run -a -s "-screen 0 1600x1200x24 -noreset" "$0" "$rounds" "$build"
fi

results=$(mktemp)
trap 'rm -f "$results"' EXIT
# name, program, filter, column (real time for the views, CPU time for the headless steps)
cases=(
  "korvane_view $views ^BM_KorvaneEnvironmentView/0/ 2"
  "irrlicht_view $views ^BM_IrrlichtSixViewsToRenderTarget 2"
  "korvane_water $surfaces ^BM_KorvaneWaterStep 4"
  "irrlicht_water $surfaces ^BM_IrrlichtWaterSurfaceNode 4"
  "korvane_fluid $surfaces ^BM_KorvaneFluidStep 4"
)
for ((round = 1; round <= rounds; round++)); do
  for entry in "${cases[@]}"; do
    read -r name program filter column <<< "$entry"
    value=$("$program" --benchmark_filter="$filter" --benchmark_min_time=1 2>/dev/null | awk -v c="$column" '/^BM_/ {print $c}')
    echo "$name ${value:-0}" >> "$results"
  done
done

median() { sort -n | awk '{v[NR] = $1} END {if (NR == 0) print 0; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
value() { awk -v n="$1" '$1 == n {print $2}' "$results" | median; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (b > 0) printf "%.2f", a / b; else print "n/a"}'; }

kv=$(value korvane_view); iv=$(value irrlicht_view)
kw=$(value korvane_water); iw=$(value irrlicht_water); kf=$(value korvane_fluid)
printf 'environment view, 6 x 512 x 512 (ms, wall):  korvane %s  irrlicht %s  ratio %s\n' "$kv" "$iv" "$(ratio "$kv" "$iv")"
printf 'water step, 128 x 128 (us, CPU):              korvane %s  irrlicht %s  ratio %s\n' "$kw" "$iw" "$(ratio "$kw" "$iw")"
printf 'fluid step, 128 x 128 (us, CPU):              korvane %s\n' "$kf"
