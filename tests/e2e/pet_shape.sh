#!/usr/bin/env bash
# pet_shape.sh PONDRIK: the pet window on a desktop of one colour, first without a compositing
# manager (the window is cut to the pet, so its corner shows the desktop and its middle the pet),
# then with xcompmgr (the window keeps its whole area, drawn with its transparency). Each run
# also starts the program a second time and quits it; GTK may print no warning meanwhile.
# Run it through tests/support/with-xvfb.sh inside dbus-run-session.
set -uo pipefail
program=$1
tmp=$(mktemp -d)
pid= compositor= run=$tmp
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    [ -n "$compositor" ] && kill "$compositor" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    echo "--- standard error (last lines)"; tail -n 30 "$run/err" 2>/dev/null
    exit 1
}
source "$(dirname "$0")/program_wait.sh"
# returning_data: a returning user, so that no onboarding window covers the desktop beside the pet.
source "$(dirname "$0")/../../tools/bench/pet_bench_lib.sh"
pixel() { # X Y: the colour of the screenshot's pixel, as "srgb(r,g,b)"
    convert "$run/shot.png" -format "%[pixel:p{$1,$2}]" info: 2>/dev/null
}
colours_around() { # X Y: how many colours a 40 x 40 square centred there holds
    convert "$run/shot.png" -crop "40x40+$(($1 - 20))+$(($2 - 20))" +repage -format "%k" info: 2>/dev/null
}

desktop=srgb\(42,127,98\)
convert -size 1280x800 "xc:#2a7f62" "$tmp/desktop.png" || fail "no picture for the desktop"
# display answers 1 even when it has set the root window's picture; the checks below see it.
display -window root "$tmp/desktop.png" 2>/dev/null

check() { # NAME: one start, a second start, a quit
    run="$tmp/$1"
    returning_data "$run/data"
    mkdir -p "$run/runtime"
    chmod 700 "$run/runtime"
    XDG_DATA_HOME="$run/data" XDG_RUNTIME_DIR="$run/runtime" "$program" </dev/null >"$run/out" 2>"$run/err" &
    pid=$!
    local id X Y WIDTH HEIGHT
    wait_for 30 find_pet >/dev/null || fail "$1: the pet window did not appear"
    id=$(find_pet)
    eval "$(xdotool getwindowgeometry --shell "$id")"
    if [ -z "$compositor" ]; then
        cut() { xwininfo -id "$id" -shape 2>/dev/null | grep -q "Window shape extents"; }
        wait_for 30 cut || fail "$1: the window was not cut to the pet"
    fi
    # The page loads and the pet's clip starts drawing.
    pet_drawn() {
        import -window root "$run/shot.png" && [ "$(colours_around $((X + 150)) $((Y + 180)))" -gt 8 ]
    }
    wait_for 40 pet_drawn || fail "$1: no pet in the window's middle"
    local corner outside
    corner=$(pixel $((X + 2)) $((Y + 2)))
    outside=$(pixel $((X - 4)) $((Y + 2)))
    # xcompmgr paints the desktop itself, in its own colour (the root window's picture is no
    # property it reads).
    [ -n "$compositor" ] || [ "$outside" = "$desktop" ] || fail "$1: the desktop beside the window is $outside"
    [ "$corner" = "$outside" ] || fail "$1: the window's corner shows $corner, not the desktop ($outside)"
    if [ -n "$compositor" ]; then
        ! xwininfo -id "$id" -shape | grep -q "Window shape extents" || fail "$1: cut although composited"
    fi
    XDG_DATA_HOME="$run/data" XDG_RUNTIME_DIR="$run/runtime" "$program" </dev/null >"$run/out2" 2>"$run/err2" ||
        fail "$1: the second start ended with $?"
    sleep 1
    kill "$pid"
    wait "$pid"
    pid=
    if grep -hE "(Gtk|Gdk|GLib|GLib-GObject|WebKit)-(CRITICAL|WARNING)" "$run/err" "$run/err2"; then
        fail "$1: GTK printed warnings"
    fi
}

check plain
xcompmgr >"$tmp/xcompmgr.log" 2>&1 &
compositor=$!
sleep 1
check composited
echo "pet shape: all checks passed"
