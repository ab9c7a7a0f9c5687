#!/usr/bin/env bash
# The plain GL program of bench/unlit_state_gl_bench.cpp, each case (draw state x multisampling
# x heap setting) in a process of its own, ROUNDS times with the cases taking turns; prints the
# medians of the frame rate, the processor time per frame and the page faults per frame.
# Usage: bench/unlit_state_gl.sh [ROUNDS] [BUILD_DIR]
set -euo pipefail
rounds=${1:-3}
build=${2:-build}
bench="$build/bench/unlit_state_gl_bench"
[ -x "$bench" ] || { echo "no $bench: build the benchmarks first" >&2; exit 1; }

if [ -z "${KORVANE_UNLIT_STATE_INNER:-}" ]; then
  KORVANE_UNLIT_STATE_INNER=1 exec xvfb-run -a -s "-screen 0 1600x1200x24 -noreset" "$0" "$rounds" "$build"
fi

states=(Lit Unlit UnlitPlain UnlitNoNormals)
results=$(mktemp)
trap 'rm -f "$results"' EXIT

counter() { printf '%s\n' "$1" | sed -n "s/.*$2=\([0-9.]*\)\([kM]\{0,1\}\).*/\1 \2/p" |
            awk '{v = $1; if ($2 == "k") v *= 1e3; if ($2 == "M") v *= 1e6; print v}'; }

for ((round = 1; round <= rounds; round++)); do
  for keep in 0 1; do
    for ms in 1 0; do
      for state in "${states[@]}"; do
        line=$("$bench" --benchmark_filter="^BM_GlGrid${state}/ms:${ms}/keepheap:${keep}/" 2>/dev/null | grep "^BM_" || true)
        echo "$state $ms $keep $(counter "$line" 'frames\/s') $(counter "$line" 'cpu_ms\/frame')" \
             "$(counter "$line" 'faults\/frame')" >> "$results"
      done
    done
  done
done

median() { sort -n | awk '{v[NR] = $1} END {if (NR == 0) print 0; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
med() { awk -v s="$1" -v m="$2" -v k="$3" -v c="$4" '$1 == s && $2 == m && $3 == k {print $c}' "$results" | median; }

echo "medians of $rounds interleaved runs"
printf '%-16s %-12s %-10s %10s %14s %14s\n' state multisample heap frames/s cpu_ms/frame faults/frame
for keep in 0 1; do
  for ms in 1 0; do
    for state in "${states[@]}"; do
      printf '%-16s %-12s %-10s %10.2f %14.1f %14.0f\n' "$state" "$([ "$ms" = 1 ] && echo 4x || echo off)" \
        "$([ "$keep" = 1 ] && echo kept || echo default)" "$(med "$state" "$ms" "$keep" 4)" \
        "$(med "$state" "$ms" "$keep" 5)" "$(med "$state" "$ms" "$keep" 6)"
    done
  done
done
