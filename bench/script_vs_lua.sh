#!/usr/bin/env bash
# Times the three interpreter workloads on Korvane's script interpreter and on Lua 5.4 in the
# same run and prints Korvane / Lua per workload (best of N runs each; lower is better). Times
# are CPU seconds (user + system) of the whole process, start-up and parsing included, so a
# busy machine disturbs them less than wall time would.
# Usage: bench/script_vs_lua.sh [BUILD_DIR] [RUNS]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build}"
runs="${2:-7}"
driver="$build/bench/script_run_bench"
lua="$(command -v lua5.4 || true)"
[ -x "$driver" ] || { echo "build $driver first (cmake --build $build --target script_run_bench)"; exit 1; }
[ -n "$lua" ] || { echo "lua5.4 is not installed (scripts/install-deps)"; exit 1; }

# CPU seconds of one run of the command.
cpu_time() {
    { TIMEFORMAT='%U %S'; time "$@" > /dev/null 2>&1; } 2>&1 | awk '{print $1 + $2}'
}

smaller() { echo "$1 ${2:-}" | awk '{if ($2 == "" || $1 < $2) print $1; else print $2}'; }

# The two interpreters take turns, so a busy machine weighs on both alike.
printf "%-18s %10s %10s %8s\n" workload korvane_s lua_s ratio
for name in w1_float_loop w2_array_sum w3_nested_logic; do
    k="" l=""
    for _ in $(seq "$runs"); do
        k=$(smaller "$(cpu_time "$driver" "$here/scripts/$name.txt")" "$k")
        l=$(smaller "$(cpu_time "$lua" "$here/lua/$name.lua")" "$l")
    done
    printf "%-18s %10.3f %10.3f %8.2f\n" "$name" "$k" "$l" "$(echo "$k $l" | awk '{print $1 / $2}')"
done
