#!/usr/bin/env bash
# Reload time of the demo scene and of every example, median of 20 reloads each, beside the peer
# a user has without live editing: quitting and starting the program again. For each scene it
# prints the time to replace the scene (what `korvane: ... reloaded in N ms` reports), the time
# until the reloaded scene stood complete again (every model and image loaded), and a fresh start
# of the program to the same point, measured in the same run; the ratio is fresh start / reload.
# Usage: bench/reload_time.sh [BUILD_DIR]   (runs under xvfb-run when there is no display)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
soak="$build/tools/reload-soak"
[ -x "$soak" ] || { echo "bench/reload_time.sh: build $soak first" >&2; exit 2; }
run=()
[ -n "${DISPLAY:-}" ] || run=(xvfb-run -a -s "-screen 0 1600x1200x24 -noreset")
work=$(mktemp -d /tmp/korvane_reload_time_XXXXXX)
trap 'rm -rf "$work"' EXIT
printf '%-22s %12s %16s %16s %8s\n' scene "replace ms" "complete ms" "fresh start ms" ratio
for scene in Data examples/*/; do
  scene=${scene%/}
  copy="$work/$(basename "$scene")"
  cp -r "$root/$scene" "$copy"
  line=$("${run[@]}" "$soak" "$copy" 20 2>/dev/null | grep '^reload time' || true)
  if [ -z "$line" ]; then
    printf '%-22s %12s\n' "$scene" "failed"
    continue
  fi
  replace=$(sed -E 's/.*: ([0-9.]+) ms to replace.*/\1/' <<<"$line")
  complete=$(sed -E 's/.*, ([0-9.]+) ms until it stood.*/\1/' <<<"$line")
  fresh=$(sed -E 's/.*took ([0-9.]+) ms to the same point.*/\1/' <<<"$line")
  ratio=$(awk -v f="$fresh" -v c="$complete" 'BEGIN { if (c > 0) printf "%.1f", f / c; else print "-" }')
  printf '%-22s %12s %16s %16s %8s\n' "$scene" "$replace" "$complete" "$fresh" "$ratio"
done
