#!/usr/bin/env bash
# Frame rates of every example scene without multisampling and with 4 samples (--samples 0 and 4).
# Each example runs FRAMES and FRAMES + 300 frames; the rate is 300 frames over the difference of
# the two run times the program reports, so start-up, loading and baking do not count. All
# examples and both sample counts take turns in every round; medians of ROUNDS are printed.
# Usage: bench/examples_samples.sh [ROUNDS] [BUILD_DIR] [FRAMES]
set -euo pipefail
rounds=${1:-3}
build=${2:-build}
frames=${3:-100}
program="$build/korvane"
[ -x "$program" ] || { echo "no $program: build first" >&2; exit 1; }
here=$(cd "$(dirname "$0")/.." && pwd)

if [ -z "${KORVANE_EXAMPLES_SAMPLES_INNER:-}" ]; then
  KORVANE_EXAMPLES_SAMPLES_INNER=1 exec xvfb-run -a -s "-screen 0 1600x1200x24 -noreset" "$0" "$rounds" "$build" "$frames"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
results="$work/results"
: > "$results"

# Seconds the program reports for `count` frames of the example copied to `dir`.
seconds() {
  local dir=$1 samples=$2 count=$3 line
  line=$("$program" --data "$dir" --frames "$count" --samples "$samples" 2>&1 >/dev/null | grep "frames in" || true)
  printf '%s\n' "$line" | sed -n 's/.* frames in \([0-9.]*\) s.*/\1/p' | grep . || echo 0
}

examples=()
for dir in "$here"/examples/*/; do
  [ -f "$dir/script.txt" ] && examples+=("$(basename "$dir")")
done

for ((round = 1; round <= rounds; round++)); do
  for name in "${examples[@]}"; do
    for samples in 0 4; do
      copy="$work/$name-$samples"
      rm -rf "$copy"
      cp -r "$here/examples/$name" "$copy"
      short=$(seconds "$copy" "$samples" "$frames")
      long=$(seconds "$copy" "$samples" $((frames + 300)))
      echo "$name $samples $(awk -v a="$short" -v b="$long" 'BEGIN {if (b > a) printf "%.1f", 300 / (b - a); else print 0}')" >> "$results"
    done
  done
done

median() { sort -n | awk '{v[NR] = $1} END {if (NR == 0) print 0; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
med() { awk -v n="$1" -v s="$2" '$1 == n && $2 == s {print $3}' "$results" | median; }

echo "frames/s, medians of $rounds interleaved rounds"
printf '%-12s %12s %12s %8s\n' example samples_0 samples_4 ratio
for name in "${examples[@]}"; do
  off=$(med "$name" 0)
  on=$(med "$name" 4)
  printf '%-12s %12.1f %12.1f %8s\n' "$name" "$off" "$on" \
    "$(awk -v a="$off" -v b="$on" 'BEGIN {if (b > 0) printf "%.2f", a / b; else print "n/a"}')"
done
