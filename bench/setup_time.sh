#!/usr/bin/env bash
# How long a scene takes to set itself up when every cube costs a waited statement: the script
# loads N cubes one `load` at a time (each waits for its answer), places them, and stops. The
# program reports its own run time ("korvane: F frames in S s"); set-up is S minus S of the
# same script with no cube, and per statement is that divided by N. Real time, as a user runs
# it; with FIXED_STEP=MS in the environment a fixed-step run (each waited load then costs one
# frame).
#   bench/setup_time.sh [BUILD_DIR [OTHER_BUILD_DIR]]    (the other build: a peer to compare)
set -euo pipefail
builds=("${1:-build}")
[ $# -ge 2 ] && builds+=("$2")
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
cat > "$data/cube.obj" <<'OBJ'
v -1 -1 -1
v 1 -1 -1
v 1 1 -1
v -1 1 -1
v -1 -1 1
v 1 -1 1
v 1 1 1
v -1 1 1
f 1 3 2
f 1 4 3
f 5 6 7
f 5 7 8
f 1 2 6
f 1 6 5
f 4 7 3
f 4 8 7
f 1 5 8
f 1 8 4
f 2 3 7
f 2 7 6
OBJ
xvfb=()
[ -z "${DISPLAY:-}" ] && xvfb=(xvfb-run -a -s "-screen 0 1600x1200x24 -noreset")

# Seconds the program reports for a script that loads $2 cubes, with the program of build $1.
seconds() {
  cat > "$data/script.txt" <<SCRIPT
scene position(0, 0, -120);
for (i = 0; i < $2; i++) {
    c = load("cube");
    object c position((i % 40) * 5 - 100, int(i / 40) * 5 - 60, 0);
    object c active 1;
}
scene stop;
SCRIPT
  "${xvfb[@]}" "$1/korvane" --data "$data" ${FIXED_STEP:+--fixed-step "$FIXED_STEP"} --frames 1000000 2>&1 | sed -n 's/^korvane: [0-9]* frames in \([0-9.]*\) s.*/\1/p'
}

for build in "${builds[@]}"; do
  base=$(seconds "$build" 0)
  for n in 100 999; do
    s=$(seconds "$build" "$n")
    awk -v b="$build" -v n="$n" -v s="$s" -v base="$base" 'BEGIN {
      printf "%-28s %4d cubes: set-up %6.2f s, %5.1f ms per waited load\n", b, n, s - base, 1000 * (s - base) / n }'
  done
done
