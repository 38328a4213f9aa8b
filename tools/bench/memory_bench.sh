#!/usr/bin/env bash
# memory_bench.sh [SECONDS]: the memory of the program and each of its WebKit processes, on a
# private X display and session bus, SECONDS (default 60) after each of: a fresh start (onboarding
# open); a returning user's start (only the pet window); Preferences opened on the Stats tab
# (through the menu a second start pops up); Preferences closed again. Each process's anonymous
# memory (the pages that are its own) and its proportional set size (PSS) are printed, with their
# totals. Targets: anonymous memory of at most 70 MB for the returning user, and back within 10 %
# of it once Preferences is closed.
# PSS shares a library's pages among every process that maps it, so it reads too low while other
# WebKit programs run: the benchmark waits up to PONDRIK_BENCH_WAIT seconds (default 600) for the
# machine to have none but its own, and refuses to measure beside them (unless PONDRIK_BENCH_ANYWAY
# is set: the PSS figures are then marked as too low; the anonymous ones still hold).
#   tools/bench/memory_bench.sh          # 60 s each
#   tools/bench/memory_bench.sh 15       # a quick look
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
program=${PONDRIK_PROGRAM:-$root/build/src/pondrik}
. "$root/tools/bench/pet_bench_lib.sh"
on_private_display "$0" "$@"
secs=${1:-60}

# report NAME: waits SECONDS, then prints the memory of the program's processes, once no other
# WebKit process runs on the machine.
report() {
    sleep "$secs"
    kill -0 "$pid" 2>/dev/null || { echo "the program ended early:"; tail "$tmp/err"; exit 1; }
    local pids others deadline=$((SECONDS + ${PONDRIK_BENCH_WAIT:-600}))
    while pids=$(tree_pids "$pid") && others=$(foreign_webkit $pids) && [ -n "$others" ]; do
        if [ $SECONDS -ge $deadline ]; then
            if [ -n "${PONDRIK_BENCH_ANYWAY:-}" ]; then
                echo "$1, after $secs s, BESIDE $(echo "$others" | wc -l) OTHER WEBKIT PROCESSES (PSS too low):"
                memory_report $pids
                return
            fi
            echo "$1: not measured, other WebKit processes run on this machine (PONDRIK_BENCH_ANYWAY=1"
            echo "measures all the same):"
            echo "$others" | sed 's/^/    /'
            exit 2
        fi
        sleep 5
    done
    echo "$1, after $secs s (no other WebKit process running):"
    memory_report $pids
}

start() {
    XDG_DATA_HOME="$tmp/data" "$program" </dev/null >"$tmp/out" 2>"$tmp/err" &
    pid=$!
    wait_until 60 pet_window >/dev/null || { echo "no pet window after 60 s"; tail "$tmp/err"; exit 1; }
}

stop() {
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    pid=
}

machine_load
fresh_data "$tmp/data"
start
report "fresh start, onboarding open"
stop

returning_data "$tmp/data"
start
report "returning user, pet window only (target: at most 70 MB anonymous)"

# A second start pops the menu up; "Pondrik", then its fifth item: "View Stats...".
XDG_DATA_HOME="$tmp/data" "$program" </dev/null >/dev/null 2>&1
sleep 1
xdotool key Down Right Down Down Down Down Return
wait_until 30 preferences_window >/dev/null || { echo "Preferences did not open"; exit 1; }
report "Preferences open on the Stats tab"

xdotool windowactivate --sync "$(preferences_window)" key --clearmodifiers alt+F4
preferences_closed() { ! preferences_window >/dev/null; }
wait_until 30 preferences_closed || { echo "Preferences did not close"; exit 1; }
report "Preferences closed (target: within 10 % of the returning user's)"
stop
machine_load
