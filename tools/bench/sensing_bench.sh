#!/usr/bin/env bash
# sensing_bench.sh BUILD_DIR [passes]: runs bench_sensing on a private display (an xterm in front)
# and a private session bus, first with no media player, then with one fake player playing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: sensing_bench.sh BUILD_DIR [passes]}" && pwd)
passes=${2:-2000}
exec "$here/../../tests/support/with-xvfb.sh" dbus-run-session -- bash -c '
    set -eu
    build=$0 passes=$1
    ready=$(mktemp)
    trap "kill \${xterm_pid:-} \${player_pid:-} 2>/dev/null || true; rm -f $ready" EXIT
    xterm -T "bench window" 2>/dev/null & xterm_pid=$!
    for _ in $(seq 100); do xdotool search --name "bench window" >/dev/null 2>&1 && break; sleep 0.05; done
    sleep 0.3
    echo "== no media player"
    "$build/tools/bench/bench_sensing" "$passes"
    echo "== one media player, playing"
    "$build/tests/e2e/activity/fake_mpris_player" bench Playing >"$ready" & player_pid=$!
    for _ in $(seq 100); do [ -s "$ready" ] && break; sleep 0.05; done
    "$build/tools/bench/bench_sensing" "$passes"' "$build" "$passes"
