#!/usr/bin/env bash
# startup_bench.sh [RUNS]: the program's start-up for a returning user (only the pet window opens)
# on a private X display and session bus, with the language-model link turned off. Prints, for RUNS
# starts (default 5), the time from starting the program to its pet window being mapped, and to the
# pet's first frame being on the window (target: under 1 s): the first capture of the window that
# shows more than a handful of colours. Captures take some tens of milliseconds each, so the second
# figure may read that much late. memory_bench.sh measures the memory.
#   tools/bench/startup_bench.sh          # 5 starts
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
program=${PONDRIK_PROGRAM:-$root/build/src/pondrik}
. "$root/tools/bench/pet_bench_lib.sh"
on_private_display "$0" "$@"
runs=${1:-5}

# The pet drawn: a capture of the window holds the clip's many colours, not a blank.
pet_drawn() {
    local colours
    colours=$(import -window "$1" png:- 2>/dev/null | identify -format %k - 2>/dev/null) || return 1
    [ "${colours:-0}" -gt 32 ]
}

ms_since() { echo $((($(date +%s%N) - $1) / 1000000)); }

machine_load
echo "start to pet window mapped, and to the pet's first frame on it (returning user), $runs runs:"
mapped=() drawn=()
for i in $(seq "$runs"); do
    returning_data "$tmp/data"
    t0=$(date +%s%N)
    XDG_DATA_HOME="$tmp/data" "$program" </dev/null >"$tmp/out" 2>"$tmp/err" &
    pid=$!
    until w=$(pet_window); do
        kill -0 "$pid" 2>/dev/null || { echo "the program ended early:"; tail "$tmp/err"; exit 1; }
        sleep 0.005
    done
    mapped+=("$(ms_since "$t0")")
    until pet_drawn "$w"; do
        kill -0 "$pid" 2>/dev/null || { echo "the program ended early:"; tail "$tmp/err"; exit 1; }
        [ "$(ms_since "$t0")" -lt 20000 ] || { echo "no frame after 20 s"; exit 1; }
    done
    drawn+=("$(ms_since "$t0")")
    printf '  run %d: mapped %5d ms, first frame %5d ms\n' "$i" "${mapped[-1]}" "${drawn[-1]}"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    pid=
done
median() { printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }
echo "  median: mapped $(median "${mapped[@]}") ms, first frame $(median "${drawn[@]}") ms   (target: first frame under 1000 ms)"
machine_load
