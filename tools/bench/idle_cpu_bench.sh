#!/usr/bin/env bash
# idle_cpu_bench.sh [SECONDS] [SETTLE]: the CPU the idle pet costs. Starts the program for a
# returning user (onboarding completed, so only the pet window opens) on a private X display and
# session bus, lets it settle (default 15 s: the intro ends, the clips load), then measures the CPU
# time of the program and its WebKit processes over SECONDS (default 60), in % of one core (target:
# 2 %). Then the same for the framework's idle page, the floor. Prints the machine's load beside.
# With PONDRIK_BENCH_COMPOSITOR=1 both run on a screen that xcompmgr composites.
#   tools/bench/idle_cpu_bench.sh           # 60 s each
#   tools/bench/idle_cpu_bench.sh 20 10     # a quick look
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
program=${PONDRIK_PROGRAM:-$root/build/src/pondrik}
harness=${PONDRIK_HARNESS:-$root/build/tests/platform/platform_harness}
. "$root/tools/bench/pet_bench_lib.sh"
. "$root/tests/e2e/program_wait.sh"
on_private_display "$0" "$@"
secs=${1:-60}
settle=${2:-15}
screen="no compositor"
if [ -n "${PONDRIK_BENCH_COMPOSITOR:-}" ]; then
    xcompmgr </dev/null >/dev/null 2>&1 &
    side_pids=$!
    wait_until 30 composited || { echo "xcompmgr did not take the screen"; exit 1; }
    screen="composited by xcompmgr"
fi

# measure NAME COMMAND...: starts COMMAND, waits for its pet window and SETTLE seconds, and
# prints its CPU over SECONDS.
measure() {
    local name=$1
    shift
    "$@" </dev/null >"$tmp/out" 2>"$tmp/err" &
    pid=$!
    local deadline=$((SECONDS + 60))
    until pet_window >/dev/null; do
        kill -0 "$pid" 2>/dev/null || { echo "$name ended early:"; tail "$tmp/err"; exit 1; }
        [ $SECONDS -lt $deadline ] || { echo "$name: no pet window after 60 s"; exit 1; }
        sleep 0.1
    done
    sleep "$settle"
    if xdotool search --onlyvisible --name '^Welcome to Pondrik$' >/dev/null 2>&1; then
        echo "$name: the onboarding window is open: the returning user's data folder was not taken"
        exit 1
    fi
    echo "$name, over $secs s:"
    local pids percent
    pids=$(tree_pids "$pid")
    percent=$(cpu_percent "$secs" $pids 2>"$tmp/shares")
    cat "$tmp/shares"
    echo "    total                  $percent % of one core"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    pid=
}

machine_load
echo "screen: $screen"
returning_data "$tmp/data"
measure "idle pet, returning user (target: 2 %)" env XDG_DATA_HOME="$tmp/data" "$program"
measure "the framework's idle page (the floor)" "$harness" "$root/tests/fixtures/platform/resources" \
    "$tmp/webdata" --idle
machine_load
