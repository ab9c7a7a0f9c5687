#!/usr/bin/env bash
# Particles and flares (bench/particles_bench.cpp), at 1200 x 800, with and without the
# multisampled pixel format:
#   - frames per second of about 5,000 live particles in one system and of 20,000 in 20 systems of
#     1,000, in Korvane and in Irrlicht (same count, size, colour, lifetime and texture filtering),
#     Korvane and Irrlicht taking turns so that both see the same machine load;
#   - milliseconds per frame of 100 free flares with and without the depth read-back test, over a
#     skybox and 100 cubes, and the difference;
#   - CPU time of simulation plus quad building per particle, and allocations in the timed calls.
# Each case runs ROUNDS times in its own process; medians are printed.
# Usage: bench/particles_compare.sh [ROUNDS] [BUILD_DIR]
set -euo pipefail
rounds=${1:-3}
build=${2:-build}
bench="$build/bench/particles_bench"
[ -x "$bench" ] || { echo "no $bench: build the benchmarks first" >&2; exit 1; }

if [ -z "${KORVANE_PARTICLES_COMPARE_INNER:-}" ]; then
  # One X server for the whole run; -noreset keeps it from restarting between the programs.
  KORVANE_PARTICLES_COMPARE_INNER=1 exec xvfb-run -a -s "-screen 0 1600x1200x24 -noreset" "$0" "$rounds" "$build"
fi

samples=(1 0)
results=$(mktemp)
trap 'rm -f "$results"' EXIT

# The value of counter `name` on the result line of benchmark `filter`, 0 when it did not run.
counter() {
  local filter=$1 name=$2 line
  line=$("$bench" --benchmark_filter="^${filter}" 2>/dev/null | grep "^BM_" || true)
  # '#' as the delimiter: counter names contain '/'.
  printf '%s\n' "$line" | sed -n "s#.* ${name}=\([0-9.]*\).*#\1#p" | head -n 1 | grep . || echo 0
}

for ((round = 1; round <= rounds; round++)); do
  for ms in "${samples[@]}"; do
    for systems in 1 20; do
      for program in Korvane Irrlicht; do
        line=$("$bench" --benchmark_filter="^BM_${program}Particles/${ms}/${systems}/" 2>/dev/null | grep "^BM_" || true)
        fps=$(printf '%s\n' "$line" | sed -n 's#.* frames/s=\([0-9.]*\).*#\1#p' | grep . || echo 0)
        # Live particles: half the triangles of the last frame ("10.18k").
        live=$(printf '%s\n' "$line" | sed -n 's#.* triangles=\([0-9.]*\)\([kM]\{0,1\}\).*#\1 \2#p' |
               awk '{v = $1; if ($2 == "k") v *= 1e3; if ($2 == "M") v *= 1e6; print v / 2}' | grep . || echo 0)
        echo "particles$systems $program $ms $fps" >> "$results"
        echo "live$systems $program $ms $live" >> "$results"
      done
    done
    for depth in 1 0; do
      fps=$(counter "BM_KorvaneFlares/${ms}/${depth}/" 'frames/s')
      echo "flares $depth $ms $(awk -v f="$fps" 'BEGIN {if (f > 0) printf "%.2f", 1000 / f; else print 0}')" >> "$results"
    done
  done
  line=$("$bench" --benchmark_filter='^BM_ParticleSimulation/5000$' 2>/dev/null | grep "^BM_" || true)
  echo "simulation ns $(printf '%s\n' "$line" | sed -n 's/.*per_particle=\([0-9.]*\)n.*/\1/p' | grep . || echo 0)" >> "$results"
  echo "simulation allocations $(printf '%s\n' "$line" | sed -n 's/.*allocations=\([0-9.]*\).*/\1/p' | grep . || echo 0)" >> "$results"
done

median() { sort -n | awk '{v[NR] = $1} END {if (NR == 0) print 0; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
pick() { awk -v a="$1" -v b="$2" -v c="$3" '$1 == a && $2 == b && $3 == c {print $4}' "$results" | median; }

# Irrlicht's clock takes one 10 ms step a frame, as the engine's systems do, so both hold the
# nominal count alive; the particles drawn per second (frame rate x live particles) are compared
# too, in case the counts still differ.
printf '%-14s %-12s %12s %9s %12s %9s %8s %10s\n' particles multisample korvane_fps live irrlicht_fps live ratio per_part
for systems in 1 20; do
  for ms in "${samples[@]}"; do
    k=$(pick "particles$systems" Korvane "$ms")
    i=$(pick "particles$systems" Irrlicht "$ms")
    kl=$(pick "live$systems" Korvane "$ms")
    il=$(pick "live$systems" Irrlicht "$ms")
    ratio=$(awk -v k="$k" -v i="$i" 'BEGIN {if (i > 0) printf "%.2f", k / i; else print "n/a"}')
    each=$(awk -v k="$k" -v i="$i" -v a="$kl" -v b="$il" 'BEGIN {if (i * b > 0) printf "%.2f", k * a / (i * b); else print "n/a"}')
    printf '%-14s %-12s %12.2f %9.0f %12.2f %9.0f %8s %10s\n' "$([ "$systems" = 1 ] && echo "5,000 in 1" || echo "20,000 in 20")" \
      "$([ "$ms" = 1 ] && echo 4x || echo off)" "$k" "$kl" "$i" "$il" "$ratio" "$each"
  done
done
echo
printf '%-12s %14s %14s %10s\n' multisample with_test_ms without_ms extra_ms
for ms in "${samples[@]}"; do
  with=$(pick flares 1 "$ms")
  without=$(pick flares 0 "$ms")
  extra=$(awk -v a="$with" -v b="$without" 'BEGIN {printf "%.2f", a - b}')
  printf '%-12s %14.2f %14.2f %10s\n' "$([ "$ms" = 1 ] && echo 4x || echo off)" "$with" "$without" "$extra"
done
echo
echo "simulation and quads: $(awk '$1 == "simulation" && $2 == "ns" {print $3}' "$results" | median) ns per particle (CPU time)," \
     "$(awk '$1 == "simulation" && $2 == "allocations" {print $3}' "$results" | median) allocations in the timed calls"
