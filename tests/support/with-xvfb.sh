#!/usr/bin/env bash
# with-xvfb.sh COMMAND...: runs COMMAND on a private Xvfb display with openbox as window manager,
# then stops both. The display number is chosen by Xvfb itself, so tests may run in parallel.
set -euo pipefail
tmp=$(mktemp -d)
trap 'kill $wm_pid $xvfb_pid 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$tmp"' EXIT
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.05; done
[ -s "$tmp/display" ] || { echo "Xvfb did not start" >&2; cat "$tmp/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$tmp/display")"
openbox --sm-disable >"$tmp/openbox.log" 2>&1 &
wm_pid=$!
# Wait until the window manager has announced itself (EWMH check window).
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.05
done
"$@"
