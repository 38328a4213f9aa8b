#!/usr/bin/env bash
# webview_pss.sh [SECONDS] [PROGRAM ARGS...]: starts the desktop program with only the pet window
# open on a private X display, waits (default 60 s), then prints the proportional set size (PSS)
# of the program and of every process below it (WebKit's web and network processes), and the
# total. Without PROGRAM it runs build/src/pondrik with a throw-away data directory, or, until that
# exists, the framework's test harness with its idle page.
#   tools/bench/webview_pss.sh            # 60 s
#   tools/bench/webview_pss.sh 10         # a quick look
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
if [ -z "${PONDRIK_BENCH_DISPLAY:-}" ]; then
    export PONDRIK_BENCH_DISPLAY=1
    exec "$root/tests/support/with-xvfb.sh" "$0" "$@"
fi
wait_secs=${1:-60}
shift || true
tmp=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; wait 2>/dev/null; rm -rf "$tmp"' EXIT
if [ $# -gt 0 ]; then
    cmd=("$@")
elif [ -x "$root/build/src/pondrik" ]; then
    cmd=(env XDG_DATA_HOME="$tmp/data" "$root/build/src/pondrik")
else
    cmd=("$root/build/tests/platform/platform_harness" "$root/tests/fixtures/platform/resources"
        "$tmp/webdata" --idle)
fi

echo "measuring after ${wait_secs} s: ${cmd[*]}"
"${cmd[@]}" </dev/null >"$tmp/out" 2>"$tmp/err" &
pid=$!
sleep "$wait_secs"
kill -0 "$pid" 2>/dev/null || { echo "the program ended early:"; tail "$tmp/err"; exit 1; }

# The program and all its descendants.
pids=$pid
frontier=$pid
while [ -n "$frontier" ]; do
    next=""
    for p in $frontier; do
        for c in $(cat /proc/"$p"/task/*/children 2>/dev/null); do next="$next $c"; done
    done
    pids="$pids $next"
    frontier=$next
done
total=0
printf '%-24s %8s %10s\n' process pid "PSS (MB)"
for p in $pids; do
    [ -r /proc/"$p"/smaps_rollup ] || continue
    kb=$(awk '/^Pss:/ {print $2}' /proc/"$p"/smaps_rollup)
    total=$((total + kb))
    awk -v n="$(cat /proc/"$p"/comm)" -v p="$p" -v kb="$kb" 'BEGIN {printf "%-24s %8s %10.1f\n", n, p, kb / 1024}'
done
awk -v kb="$total" 'BEGIN {printf "%-24s %8s %10.1f   (target: 150 MB in all)\n", "total", "", kb / 1024}'
