#!/usr/bin/env bash
# monitor_bench.sh BUILD_DIR [seconds]: runs bench_monitor on a private display with an xterm in
# front and a private session bus without media players, so that every pass reads a real window,
# its title, the idle time and the players on the bus.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: monitor_bench.sh BUILD_DIR [seconds]}" && pwd)
seconds=${2:-60}
exec "$here/../../tests/support/with-xvfb.sh" dbus-run-session -- bash -c '
    set -eu
    xterm -T "bench window" 2>/dev/null & xterm_pid=$!
    trap "kill $xterm_pid 2>/dev/null || true" EXIT
    for _ in $(seq 100); do xdotool search --name "bench window" >/dev/null 2>&1 && break; sleep 0.05; done
    "$0/tools/bench/bench_monitor" "$1"' "$build" "$seconds"
