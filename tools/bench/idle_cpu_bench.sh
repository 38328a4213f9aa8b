#!/usr/bin/env bash
# idle_cpu_bench.sh [SECONDS] [SETTLE]: the CPU the pet costs at rest and while its person works.
# Starts the program for a returning user (onboarding completed, so only the pet window opens) on a
# private X display and session bus, lets it settle (default 15 s: the intro ends, the clips load),
# and measures the CPU time of the program and its WebKit processes over SECONDS (default 60), in %
# of one core, in three states of one run:
#   resting   nothing in front: the idle pet (target: 1.5 %);
#   working   an xterm in front: the pet codes, its pomodoro's first minutes (target: 3 %);
#   timed     an xterm in front and a pomodoro seven minutes in, resumed from the pages' session
#             snapshot, so its clock is shown and counts every second (target: 3 %).
# Then the framework's idle page, the floor. Prints the machine's load beside. CPU time is what the
# processes consumed, not wall time, so other work on the machine slows the run but weighs little
# in the figures. With PONDRIK_BENCH_COMPOSITOR=1 everything runs on a screen that xcompmgr
# composites.
#   tools/bench/idle_cpu_bench.sh           # 60 s each
#   tools/bench/idle_cpu_bench.sh 20 10     # a quick look
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
program=${PONDRIK_PROGRAM:-$root/build/src/pondrik}
harness=${PONDRIK_HARNESS:-$root/build/tests/e2e/platform/platform_harness}
. "$root/tools/bench/pet_bench_lib.sh"
. "$root/tests/e2e/program/program_wait.sh"
on_private_display "$0" "$@"
secs=${1:-60}
settle=${2:-15}
screen="no compositor"
side_pids=
if [ -n "${PONDRIK_BENCH_COMPOSITOR:-}" ]; then
    xcompmgr </dev/null >/dev/null 2>&1 &
    side_pids=$!
    wait_until 30 composited || { echo "xcompmgr did not take the screen"; exit 1; }
    screen="composited by xcompmgr"
fi
terminal=

# start NAME COMMAND...: starts COMMAND and waits for its pet window and SETTLE seconds.
start() {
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
}

# measure NAME: prints the CPU of the started program's process tree over SECONDS.
measure() {
    echo "$1, over $secs s (machine load $(cut -d' ' -f1 /proc/loadavg)):"
    local pids percent
    pids=$(tree_pids "$pid")
    percent=$(cpu_percent "$secs" $pids 2>"$tmp/shares")
    cat "$tmp/shares"
    echo "    total                  $percent % of one core"
}

finish() {
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    pid=
}

# An xterm in front: the activity is sampled every two seconds, and a terminal is coding.
open_terminal() {
    xterm -geometry 60x10+0+0 </dev/null >/dev/null 2>&1 &
    terminal=$!
    side_pids="$side_pids $terminal"
    sleep "$settle"
}

close_terminal() {
    kill "$terminal" 2>/dev/null || true
    wait "$terminal" 2>/dev/null || true
}

machine_load
echo "screen: $screen"
returning_data "$tmp/data"
start "the pet" env XDG_DATA_HOME="$tmp/data" "$program"
measure "resting pet, returning user (target: 1.5 %)"
open_terminal
measure "working pet: an xterm in front, coding (target: 3 %)"
finish

# The pages resume a pomodoro from a snapshot younger than five minutes, in the state it names.
snapshot=$(printf '{"state":"coding","stateElapsedMs":420000,"sessionElapsedMs":420000,"sessionActive":true,"intentPromptShown":true,"committedIntentText":null,"currentPomodoroNumber":1,"savedAt":%s}' \
    "$(($(date +%s) * 1000))")
returning_data "$tmp/data" pondrik-session-snapshot "$snapshot"
start "the timed pet" env XDG_DATA_HOME="$tmp/data" "$program"
measure "timed pet: an xterm in front, a pomodoro with its clock shown (target: 3 %)"
finish
close_terminal

start "the framework's idle page" "$harness" "$root/tests/fixtures/platform/resources" "$tmp/webdata" --idle
measure "the framework's idle page (the floor)"
finish
machine_load
