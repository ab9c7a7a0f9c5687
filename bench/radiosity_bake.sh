#!/usr/bin/env bash
# Bake time of the radiosity example (examples/radiosity): the program runs the example on a
# fresh copy of its folder, which bakes on the first run, and reports the calculation itself
# ("radiosity: N samples in S s"). Usage: bench/radiosity_bake.sh [RUNS] [BUILD_DIR]
set -euo pipefail
runs=${1:-3}
build=${2:-build}
source=$(cd "$(dirname "$0")/.." && pwd)/examples/radiosity
for ((i = 1; i <= runs; ++i)); do
  data=$(mktemp -d)
  cp -r "$source/." "$data/"
  run=("$build/korvane" --data "$data" --frames 120)
  if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1600x1200x24" "${run[@]}" 2>&1 | grep -E 'radiosity: [0-9]+ samples in' || true
  else
    "${run[@]}" 2>&1 | grep -E 'radiosity: [0-9]+ samples in' || true
  fi
  rm -rf "$data"
done
