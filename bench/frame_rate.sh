#!/usr/bin/env bash
# Frames per second of the program on an empty scene, measured by the program itself
# ("korvane: N frames in S s, F frames/s"). Usage: bench/frame_rate.sh [FRAMES] [BUILD_DIR]
set -euo pipefail
frames=${1:-600}
build=${2:-build}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
: > "$data/script.txt"
run=("$build/korvane" --data "$data" --frames "$frames")
if [ -z "${DISPLAY:-}" ]; then
  xvfb-run -a -s "-screen 0 1600x1200x24" "${run[@]}"
else
  "${run[@]}"
fi
