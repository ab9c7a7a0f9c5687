#!/usr/bin/env bash
# Frames per second of object drawing in Korvane and in Irrlicht (OpenGL driver) on the same
# scenes, window, camera and light (bench/render_bench.cpp), with and without the multisampled
# pixel format (4 samples or none): S1 the 200,000-triangle grid drawn unlit and lit by each,
# S2 the high-poly sphere, S3 the 100 textured cubes, S4 the skybox with those cubes, and the
# skybox with 999 cubes. Each case runs ROUNDS times in its own process, all cases taking turns
# in every round so that they see the same machine load; the medians are printed with the
# processor time and page faults per frame (steadier than the frame rate on a shared machine),
# then the ratios.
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

# A case is a benchmark name, with ":N" for the cube count of the skybox scenes.
cases=(KorvaneHighPolyObject IrrlichtHighPolyObject KorvaneTexturedCubes IrrlichtTexturedCubes
       KorvaneGridUnlit KorvaneGridLit IrrlichtGridUnlit IrrlichtGridLit
       KorvaneSkyboxCubes:100 IrrlichtSkyboxCubes:100 KorvaneSkyboxCubes:999 IrrlichtSkyboxCubes:999)
samples=(1 0)
results=$(mktemp)
trap 'rm -f "$results"' EXIT

counter() { printf '%s\n' "$1" | sed -n "s/.*$2=\([0-9.]*\)\([kM]\{0,1\}\).*/\1 \2/p" |
            awk '{v = $1; if ($2 == "k") v *= 1e3; if ($2 == "M") v *= 1e6; print v}'; }

for ((round = 1; round <= rounds; round++)); do
  for ms in "${samples[@]}"; do
    for name in "${cases[@]}"; do
      filter="^BM_${name%%:*}/${ms}/"
      [ "$name" = "${name%%:*}" ] || filter="${filter}${name#*:}/"
      line=$("$bench" --benchmark_filter="$filter" --benchmark_min_time=2 2>/dev/null | grep "^BM_" || true)
      fps=$(counter "$line" 'frames\/s'); cpu=$(counter "$line" 'cpu_ms\/frame'); faults=$(counter "$line" 'faults\/frame')
      echo "$name $ms ${fps:-0} ${cpu:-0} ${faults:-0}" >> "$results"
    done
  done
done

median() { sort -n | awk '{v[NR] = $1} END {if (NR == 0) print 0; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
# column 3 frames/s, 4 processor ms per frame, 5 page faults per frame
med() { awk -v n="$1" -v m="$2" -v c="$3" '$1 == n && $2 == m {print $c}' "$results" | median; }
label() { [ "$1" = 1 ] && echo 4x || echo off; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (b > 0) printf "%.2f", a / b; else print "n/a"}'; }

echo "medians of $rounds interleaved runs"
printf '%-26s %-12s %10s %14s %14s\n' case multisample frames/s cpu_ms/frame faults/frame
for name in "${cases[@]}"; do
  for ms in "${samples[@]}"; do
    printf '%-26s %-12s %10.2f %14.1f %14.0f\n' "$name" "$(label "$ms")" "$(med "$name" "$ms" 3)" \
      "$(med "$name" "$ms" 4)" "$(med "$name" "$ms" 5)"
  done
done

echo
echo "ratios of the median frame rates (above 1: the first is faster); processor time per frame"
echo "in the other direction (above 1: the first needs less)"
printf '%-46s %-12s %8s %8s\n' comparison multisample fps cpu
compare() {
  for ms in "${samples[@]}"; do
    printf '%-46s %-12s %8s %8s\n' "$3" "$(label "$ms")" "$(ratio "$(med "$1" "$ms" 3)" "$(med "$2" "$ms" 3)")" \
      "$(ratio "$(med "$2" "$ms" 4)" "$(med "$1" "$ms" 4)")"
  done
}
compare KorvaneGridUnlit IrrlichtGridUnlit "S1 grid korvane unlit / irrlicht unlit"
compare KorvaneGridLit IrrlichtGridLit "S1 grid korvane lit / irrlicht lit"
compare KorvaneGridUnlit KorvaneGridLit "S1 grid korvane unlit / korvane lit"
compare KorvaneHighPolyObject IrrlichtHighPolyObject "S2 high-poly object korvane / irrlicht"
compare KorvaneTexturedCubes IrrlichtTexturedCubes "S3 100 textured cubes korvane / irrlicht"
compare KorvaneSkyboxCubes:100 IrrlichtSkyboxCubes:100 "S4 skybox, 100 cubes korvane / irrlicht"
compare KorvaneSkyboxCubes:999 IrrlichtSkyboxCubes:999 "skybox, 999 cubes korvane / irrlicht"
