#!/usr/bin/env bash
# Times the three interpreter workloads on Korvane's script interpreter, on Lua 5.4 and on LuaJIT
# (with its JIT and with -joff, the interpreter alone) in the same run, and prints the times and
# the ratio of each to Lua 5.4 (best of N runs each; lower is better). Times are CPU seconds
# (user + system) of the whole process, start-up and parsing included, so a busy machine
# disturbs them less than wall time would. A second Korvane driver (an earlier build, say) may
# be given with KORVANE_BEFORE=path; it then takes its turns in the same run.
# Usage: bench/script_vs_lua.sh [BUILD_DIR] [RUNS]
# Pin it to the cores you may use, e.g. taskset -c 13,14 bench/script_vs_lua.sh build 15
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build}"
runs="${2:-7}"
driver="$build/bench/script_run_bench"
before="${KORVANE_BEFORE:-}"
lua="$(command -v lua5.4 || true)"
luajit="$(command -v luajit || true)"
[ -x "$driver" ] || { echo "build $driver first (cmake --build $build --target script_run_bench)"; exit 1; }
[ -n "$lua" ] || { echo "lua5.4 is not installed (scripts/install-deps)"; exit 1; }
[ -z "$before" ] || [ -x "$before" ] || { echo "KORVANE_BEFORE=$before is not an executable"; exit 1; }

# CPU seconds of one run of the command.
cpu_time() {
    { TIMEFORMAT='%3U %3S'; time "$@" > /dev/null 2>&1; } 2>&1 | awk '{print $1 + $2}'
}

smaller() { echo "$1 ${2:-}" | awk '{if ($2 == "" || $1 < $2) print $1; else print $2}'; }
ratio() { echo "$1 $2" | awk '{if ($2 > 0) printf "%.2f", $1 / $2; else print "-"}'; }

# Every peer takes its turn in each round, so a busy machine weighs on all alike.
header="workload            lua_s"
[ -z "$before" ] || header+="  before_s ratio"
header+="  korvane_s ratio"
[ -z "$luajit" ] || header+="  luajit_s ratio  joff_s ratio"
echo "$header"
for name in w1_float_loop w2_array_sum w3_nested_logic; do
    k="" b="" l="" j="" o=""
    script="$here/scripts/$name.txt" lua_script="$here/lua/$name.lua"
    for _ in $(seq "$runs"); do
        k=$(smaller "$(cpu_time "$driver" "$script")" "$k")
        [ -z "$before" ] || b=$(smaller "$(cpu_time "$before" "$script")" "$b")
        l=$(smaller "$(cpu_time "$lua" "$lua_script")" "$l")
        if [ -n "$luajit" ]; then
            j=$(smaller "$(cpu_time "$luajit" "$lua_script")" "$j")
            o=$(smaller "$(cpu_time "$luajit" -joff "$lua_script")" "$o")
        fi
    done
    line=$(printf "%-18s %6.3f" "$name" "$l")
    [ -z "$before" ] || line+=$(printf "  %8.3f %5s" "$b" "$(ratio "$b" "$l")")
    line+=$(printf "  %9.3f %5s" "$k" "$(ratio "$k" "$l")")
    [ -z "$luajit" ] || line+=$(printf "  %8.3f %5s  %6.3f %5s" "$j" "$(ratio "$j" "$l")" "$o" "$(ratio "$o" "$l")")
    echo "$line"
done
