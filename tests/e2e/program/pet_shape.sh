#!/usr/bin/env bash
# pet_shape.sh PONDRIK: the pet window on a desktop of one colour, first without a compositing
# manager (the window is cut to the pet, so its corner shows the desktop and its middle the pet),
# then with xcompmgr (the window keeps its whole area, drawn with its transparency). Each run
# also starts the program a second time and quits it; GTK may print no warning meanwhile.
# Run it through tests/support/with-xvfb.sh inside dbus-run-session.
# Every state is waited for with a generous limit rather than a fixed pause: on a loaded machine
# the window is placed, cut and painted late.
set -uo pipefail
program=$1
tmp=$(mktemp -d)
pid= compositor= run=$tmp
cleanup() {
    stop_program
    end_helper "$compositor"
    rm -rf "$tmp"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    echo "--- standard error (last lines)"; tail -n 30 "$run/err" 2>/dev/null
    exit 1
}
# wait_for, find_pet, shown_window, stop_program; returning_data: a returning user, so that no
# onboarding window covers the desktop beside the pet.
source "$(dirname "$0")/program_wait.sh"
pixel() { # X Y: the colour of the screenshot's pixel, as "srgb(r,g,b)"
    convert "$run/shot.png" -format "%[pixel:p{$1,$2}]" info: 2>/dev/null
}
colours_around() { # X Y: how many colours a 40 x 40 square centred there holds
    convert "$run/shot.png" -crop "40x40+$(($1 - 20))+$(($2 - 20))" +repage -format "%k" info: 2>/dev/null
}
# place: the pet window's place and size on the screen, as "X Y WIDTH HEIGHT".
place() {
    local X Y WIDTH HEIGHT
    eval "$(timeout 10 xdotool getwindowgeometry --shell "$id" 2>/dev/null | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
    [ -n "${X:-}" ] && echo "$X $Y $WIDTH $HEIGHT"
}
cut_to_shape() { timeout 10 xwininfo -id "$id" -shape 2>/dev/null | grep -q "Window shape extents"; }
not_cut() { timeout 10 xwininfo -id "$id" -shape 2>/dev/null | grep -q "No window shape defined"; }
pet_found() { id=$(find_pet); }

desktop=srgb\(42,127,98\)
convert -size 1280x800 "xc:#2a7f62" "$tmp/desktop.png" || fail "no picture for the desktop"
# display answers 1 even when it has set the root window's picture; the checks below see it.
timeout 20 display -window root "$tmp/desktop.png" 2>/dev/null

# seen: one screenshot in which the window stands still at its place (the program moves it to the
# screen's corner once shown), with the pet drawn in its middle and, for a window cut to the pet,
# the desktop at its corner. Leaves what it saw in `why`.
seen() {
    local before after X Y W H
    before=$(place) || { why="the window has no place"; return 1; }
    timeout 20 import -window root "$run/shot.png" 2>/dev/null || { why="no screenshot"; return 1; }
    after=$(place)
    [ "$before" = "$after" ] || { why="the window moved"; return 1; }
    read -r X Y W H <<<"$after"
    corner=$(pixel $((X + 2)) $((Y + 2)))
    outside=$(pixel $((X - 4)) $((Y + 2)))
    middle=$(colours_around $((X + 150)) $((Y + 180)))
    why="at $X,$Y the middle holds ${middle:-no} colours, the corner shows $corner, beside it $outside"
    [ "${middle:-0}" -gt 8 ] || return 1
    # xcompmgr paints the desktop itself, in its own colour (the root window's picture is no
    # property it reads).
    [ -n "$compositor" ] || [ "$outside" = "$desktop" ] || return 1
    [ "$corner" = "$outside" ]
}

check() { # NAME: one start, a second start, a quit
    run="$tmp/$1"
    returning_data "$run/data"
    mkdir -p "$run/runtime"
    chmod 700 "$run/runtime"
    XDG_DATA_HOME="$run/data" XDG_RUNTIME_DIR="$run/runtime" "$program" </dev/null >"$run/out" 2>"$run/err" &
    pid=$!
    id=
    wait_for 60 pet_found || fail "$1: the pet window did not appear"
    if [ -z "$compositor" ]; then
        wait_for 60 cut_to_shape || fail "$1: the window was not cut to the pet"
    fi
    # The page loads, the pet's clip starts drawing and the window reaches its corner.
    wait_for 90 seen || fail "$1: $why"
    if [ -n "$compositor" ]; then
        not_cut || fail "$1: cut although composited"
    fi
    # The second start hands over to the first, which pops its menu up.
    XDG_DATA_HOME="$run/data" XDG_RUNTIME_DIR="$run/runtime" timeout 60 "$program" </dev/null >"$run/out2" 2>"$run/err2" ||
        fail "$1: the second start ended with $?"
    wait_for 30 shown_window POPUP_MENU >/dev/null || fail "$1: the second start showed no menu"
    timeout 10 xdotool key Escape
    stop_program
    if toolkit_warnings "$run/err" "$run/err2"; then
        fail "$1: GTK printed warnings"
    fi
}

check plain
xcompmgr >"$tmp/xcompmgr.log" 2>&1 &
compositor=$!
deadline=$((SECONDS + 30))
until composited; do
    kill -0 "$compositor" 2>/dev/null || fail "xcompmgr ended: $(cat "$tmp/xcompmgr.log")"
    [ $SECONDS -lt $deadline ] || fail "xcompmgr did not take the screen"
    sleep 0.1
done
check composited
echo "pet shape: all checks passed"
