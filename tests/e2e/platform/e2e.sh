#!/usr/bin/env bash
# e2e.sh HARNESS FIXTURES: runs the framework's harness on the current X display and checks the
# windows (xprop, xwininfo), the bridge, events, dialogs (clicked with xdotool), the resource
# scheme and the refusal of foreign pages. Run it through tests/support/with-xvfb.sh.
set -uo pipefail
harness=$1
fixtures=$2
tmp=$(mktemp -d)
pid=
cleanup() {
    exec 3>&- 2>/dev/null || true
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    echo "--- harness output"; cat "$tmp/out"
    echo "--- harness errors (last lines)"; tail -n 30 "$tmp/err"
    exit 1
}
wait_for() { # fixed-string [seconds]
    local deadline=$((SECONDS + ${2:-30}))
    until grep -qF -- "$1" "$tmp/out"; do
        [ $SECONDS -ge $deadline ] && fail "no line containing: $1"
        kill -0 "$pid" 2>/dev/null || fail "harness ended early while waiting for: $1"
        sleep 0.1
    done
}
wait_for_count() { # fixed-string count seconds
    local deadline=$((SECONDS + $3))
    until [ "$(grep -cxF -- "$1" "$tmp/out")" -ge "$2" ]; do
        [ $SECONDS -ge $deadline ] && fail "fewer than $2 lines: $1"
        sleep 0.1
    done
}
expect() { grep -qxF -- "$1" "$tmp/out" || fail "missing line: $1"; }
refute() { ! grep -qF -- "$1" "$tmp/out" || fail "unexpected line: $1"; }

# A resource folder with a file beside it and a link leading out of it.
mkdir -p "$tmp/resources"
cp -r "$fixtures/resources/." "$tmp/resources/"
echo secret >"$tmp/secret.txt"
ln -s ../secret.txt "$tmp/resources/link-out"

# Private runtime and temp folders, holding what crashed runs left of the tray icon's picture: ours
# go, a link bearing the name stays and what it leads to with it.
runtime="$tmp/runtime/com.brightfen.pondrik"
mkdir -p "$runtime/pondrik-tray-Crash1" "$tmp/temp/pondrik-tray-Crash2" "$tmp/kept"
chmod 700 "$tmp/runtime" "$runtime"  # as the session and the program make them
touch "$runtime/pondrik-tray-Crash1/pondrik-tray.png" "$tmp/temp/pondrik-tray-Crash2/pondrik-tray.png" \
    "$tmp/kept/file"
ln -s ../../kept "$runtime/pondrik-tray-Link00"
tray_folders() { # folder: its pondrik-tray-* folders that are no link
    find "$1" -mindepth 1 -maxdepth 1 -type d -name 'pondrik-tray-*' -printf '%f\n'
}

mkfifo "$tmp/in"
XDG_RUNTIME_DIR="$tmp/runtime" TMPDIR="$tmp/temp" \
    "$harness" "$tmp/resources" "$tmp/webdata" <"$tmp/in" >"$tmp/out" 2>"$tmp/err" &
pid=$!
exec 3>"$tmp/in"

wait_for "REPORT main main-done" 90
wait_for "TITLE FOREIGN" 20

# The pet window as configured: 300x300, undecorated, above, on all desktops, no taskbar entry.
main_id=$(xdotool search --onlyvisible --name '^Pondrik$' | head -n1)
[ -n "$main_id" ] || fail "window main not found"
state=$(xprop -id "$main_id" _NET_WM_STATE)
for s in _NET_WM_STATE_ABOVE _NET_WM_STATE_SKIP_TASKBAR; do
    [[ $state == *$s* ]] || fail "main lacks $s: $state"
done
# EWMH: desktop 0xFFFFFFFF means "on all desktops".
[[ $(xprop -id "$main_id" _NET_WM_DESKTOP) == *4294967295* ]] || fail "main is not on all desktops"
[[ $(xprop -id "$main_id" _MOTIF_WM_HINTS) == *"0x2, 0x0"* ]] || fail "main is decorated"
geometry=$(xwininfo -id "$main_id")
grep -q "Width: 300" <<<"$geometry" && grep -q "Height: 300" <<<"$geometry" || fail "main is not 300x300: $geometry"
xdotool search --onlyvisible --name '^Second$' >/dev/null || fail "window ui-second not shown"

# Commands: a JSON answer, an error text, an unknown name.
expect 'REPORT main inline-script "ran"'
expect 'REPORT main eval "blocked"'
expect 'REPORT main echo {"n":1,"s":"é\"\n"}'
expect 'REPORT main fail "it failed: ü"'
expect 'REPORT main unknown "command no_such_command not found"'
expect 'REPORT main windows ["main","ui-second"]'
# Events from a background thread: to all, and to one label only.
expect 'REPORT main got:bg-event {"n":7}'
expect 'REPORT ui-second got:bg-event {"n":7}'
expect 'REPORT ui-second got:targeted "x"'
refute 'REPORT main got:targeted'
expect 'REPORT ui-second shared-storage "from-main"'
expect 'REPORT main moved-to {"x":100,"y":120}'
wait_for 'REPORT ui-second focused null' 5
# A clip is served from the resource folder byte for byte, whole and by range; nothing outside it
# is served.
clip=$(grep -F 'REPORT main clip ' "$tmp/out" | sed 's/^REPORT main clip //')
python3 - "$clip" "$tmp/resources/videos/test/clip.mov" <<'PY' || fail "clip not served as the file: ${clip:0:300}"
import base64, json, sys
got = json.loads(sys.argv[1])
data = open(sys.argv[2], "rb").read()
assert got["status"] == 200 and got["type"] == "video/quicktime", got
assert base64.b64decode(got["base64"]) == data, "whole file differs"
assert got["rangeStatus"] == 206 and base64.b64decode(got["rangeBase64"]) == data[100:200], "range differs"
PY
for what in outside traversal traversal-escaped link-out; do
    expect "REPORT main $what \"refused\""
done
# A page of another origin gets no command answered, not even in a granted window, and neither does
# a frame inside one of ours.
foreign='calls are answered only for the application'"'"'s own pages'
expect "TITLE FOREIGN echo=$foreign | plugin:event|listen=$foreign"
expect "REPORT main frame-call \"$foreign\""

# A dialog from a background thread answers the button that is clicked.
click_dialog() { # x-fraction-percent
    local id
    id=$(xdotool search --sync --onlyvisible --name '^Harness Question$' | head -n1)
    eval "$(xdotool getwindowgeometry --shell "$id")"
    xdotool mousemove --window "$id" $((WIDTH * $1 / 100)) $((HEIGHT - 15)) click 1
}
echo dialog >&3
click_dialog 80
wait_for "DIALOG ok" 15
echo dialog >&3
click_dialog 20
wait_for "DIALOG cancel" 15

# Menus: the application menu is the pet window's context menu; the tray refuses a bad picture.
expect "TRAY ok"
grep -q '^TRAY-BAD ' "$tmp/out" && ! grep -qx 'TRAY-BAD accepted' "$tmp/out" || fail "a bad tray picture was accepted"
tray=$(tray_folders "$runtime")
[[ $tray == pondrik-tray-?????? && $tray != pondrik-tray-Crash1 ]] || fail "tray folders: $tray"
[ -f "$runtime/$tray/pondrik-tray.png" ] || fail "no tray picture in $tray"
[ -z "$(tray_folders "$tmp/temp")" ] || fail "left in the temp folder: $(tray_folders "$tmp/temp")"
[ -L "$runtime/pondrik-tray-Link00" ] && [ -f "$tmp/kept/file" ] || fail "a link or what it leads to went"
# The menu is a popup window of its own (named like the application): wait for it, then click its
# first item.
menu_window() {
    local w
    for w in $(xdotool search --onlyvisible --name '^Pondrik$'); do
        [ "$w" = "$main_id" ] && continue
        eval "$(xdotool getwindowgeometry --shell "$w")"
        # GTK keeps a tiny helper window off screen under the same name.
        [ "$X" -ge 0 ] && [ "$WIDTH" -gt 50 ] && echo "$w" && return 0
    done
    return 1
}
menu_id=
for _ in 1 2 3 4 5; do  # a right click that a busy page swallows is tried again
    xdotool mousemove --window "$main_id" 150 150 click 3
    for _ in $(seq 50); do menu_id=$(menu_window) && break; sleep 0.1; done
    [ -n "$menu_id" ] && break
done
[ -n "${menu_id:-}" ] || fail "the application menu did not pop up"
sleep 0.3  # a menu ignores a click that comes right after it opened
xdotool mousemove --window "$menu_id" 30 12 click 1
wait_for "MENU first" 10
# Its accelerators work in the application's windows.
menu_count=$(grep -cxF "MENU first" "$tmp/out")
xdotool windowactivate --sync "$main_id" key ctrl+shift+f
wait_for_count "MENU first" $((menu_count + 1)) 10

# Neither a blank document nor another origin can replace the page.
echo navigate >&3
wait_for 'REPORT main still-here-after-blank "pondrik://localhost/index.html"' 15
wait_for 'REPORT main still-here "pondrik://localhost/index.html"' 15

echo quit >&3
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "harness did not exit"
pid=
[ -z "$(tray_folders "$runtime")" ] || fail "the tray picture outlived the program: $(tray_folders "$runtime")"
echo "platform e2e: all checks passed"
