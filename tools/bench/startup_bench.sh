#!/usr/bin/env bash
# startup_bench.sh [RUNS] [PSS_SECONDS]: the program's start-up on a private X display, with the
# language-model link turned off (llm_enabled false) and a fresh data directory each run.
# Prints, for RUNS starts (default 5), the time from starting the program to its pet window being
# mapped (target: under 1 s), then the proportional set size (PSS) of the program and its WebKit
# processes after PSS_SECONDS (default 60; target: 150 MB in all), through webview_pss.sh.
#   tools/bench/startup_bench.sh          # 5 starts, PSS after 60 s
#   tools/bench/startup_bench.sh 3 10     # a quick look
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
program=${PONDRIK_PROGRAM:-$root/build/src/pondrik}
if [ -z "${PONDRIK_BENCH_DISPLAY:-}" ]; then
    export PONDRIK_BENCH_DISPLAY=1
    exec "$root/tests/support/with-xvfb.sh" "$0" "$@"
fi
runs=${1:-5}
pss_secs=${2:-60}
tmp=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; wait 2>/dev/null; rm -rf "$tmp"' EXIT

# A fresh data directory with the link turned off.
fresh() {
    rm -rf "$tmp/data"
    mkdir -p "$tmp/data/com.brightfen.pondrik"
    printf '{"llm_enabled": false}' >"$tmp/data/com.brightfen.pondrik/config.json"
}
# The pet window: the viewable 300 x 300 window named "Pondrik".
pet_mapped() {
    local w
    for w in $(xdotool search --onlyvisible --name '^Pondrik$' 2>/dev/null); do
        [[ $(xdotool getwindowgeometry --shell "$w" 2>/dev/null) == *WIDTH=300*HEIGHT=300* ]] && return 0
    done
    return 1
}

echo "start to pet window mapped (llm_enabled false), $runs runs:"
times=()
for i in $(seq "$runs"); do
    fresh
    t0=$(date +%s%N)
    XDG_DATA_HOME="$tmp/data" "$program" </dev/null >"$tmp/out" 2>"$tmp/err" &
    pid=$!
    until pet_mapped; do
        kill -0 "$pid" 2>/dev/null || { echo "the program ended early:"; tail "$tmp/err"; exit 1; }
        sleep 0.005
    done
    ms=$((($(date +%s%N) - t0) / 1000000))
    times+=("$ms")
    printf '  run %d: %d ms\n' "$i" "$ms"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    pid=
done
sorted=$(printf '%s\n' "${times[@]}" | sort -n)
median=$(echo "$sorted" | sed -n "$(((runs + 1) / 2))p")
echo "  median: $median ms, best: $(echo "$sorted" | head -n1) ms   (target: under 1000 ms)"

echo
fresh
"$root/tools/bench/webview_pss.sh" "$pss_secs" env XDG_DATA_HOME="$tmp/data" "$program"
