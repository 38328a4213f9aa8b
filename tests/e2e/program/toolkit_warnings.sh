#!/usr/bin/env bash
# toolkit_warnings.sh PONDRIK: a first start beside an XEmbed system tray (trayer, where the tray
# icon is GTK's own status icon, whose click opens the menu), a second start that hands over to the
# first, "Start over" in Preferences (which restarts the program) and a quit; no library on GLib
# (GTK, GDK, GLib, WebKit...) may print a warning or critical message meanwhile, in the program or
# in the restarted one; the restarted one's introduction comes in front of the window in use.
# Run it through tests/support/with-xvfb.sh inside dbus-run-session.
set -uo pipefail
program=$1
tmp=$(mktemp -d)
pid= tray= other=
cleanup() {
    stop_program
    end_helper "$tray"
    end_helper "$other"
    rm -rf "$tmp"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    echo "--- standard error (last lines)"; tail -n 30 "$tmp/err" 2>/dev/null
    exit 1
}
# wait_for, find_pet, shown_window, stop_program, end_helper, owned, toolkit_warnings.
source "$(dirname "$0")/program_wait.sh"

trayer --edge top --align right --widthtype request --height 24 >"$tmp/trayer.log" 2>&1 &
tray=$!
deadline=$((SECONDS + 30))
until owned _NET_SYSTEM_TRAY_S0; do
    kill -0 "$tray" 2>/dev/null || fail "trayer ended: $(cat "$tmp/trayer.log")"
    [ $SECONDS -lt $deadline ] || fail "trayer did not take the tray's selection"
    sleep 0.1
done

# A fresh data folder: the pet hatches and the introduction comes up.
mkdir -p "$tmp/data" "$tmp/runtime"
chmod 700 "$tmp/runtime"
export XDG_DATA_HOME="$tmp/data" XDG_RUNTIME_DIR="$tmp/runtime" XDG_CONFIG_HOME="$tmp/config"
"$program" </dev/null >"$tmp/out" 2>"$tmp/err" &
pid=$!

window_pid() { xprop -id "$1" _NET_WM_PID 2>/dev/null | sed -n 's/.* = //p'; }
# The program ($pid) shows its pet, its introduction and its icon in the tray, embedded and mapped
# there: its XEmbed flags hold "mapped" (GDK's critical message came at that mapping).
pet_of_program() {
    local id
    id=$(find_pet) && [ "$(window_pid "$id")" = "$pid" ]
}
intro_shown() {
    local w
    for w in $(xdotool search --onlyvisible --name '^Welcome to Pondrik$' 2>/dev/null); do
        [ "$(window_pid "$w")" = "$pid" ] && return 0
    done
    return 1
}
tray_icon() {
    local w
    for w in $(xdotool search --onlyvisible --class '^pondrik$' 2>/dev/null); do
        if [ "$(window_pid "$w")" = "$pid" ] &&
            xprop -id "$w" _XEMBED_INFO 2>/dev/null | grep -qE ', 0x[0-9a-f]*[13579bdf]$'; then
            echo "$w"
            return 0
        fi
    done
    return 1
}
tray_icon_shown() { tray_icon >/dev/null; }
started() {
    wait_for 60 pet_of_program || fail "$1: the pet window did not appear"
    wait_for 60 intro_shown || fail "$1: the introduction did not come up"
    wait_for 30 tray_icon_shown || fail "$1: no tray icon in the tray"
}
started "first start"
# A click on the tray icon opens the program's menu.
xdotool mousemove --window "$(tray_icon)" 5 5 click 1
wait_for 30 shown_window POPUP_MENU >/dev/null || fail "a click on the tray icon showed no menu"
xdotool key Escape
menu_closed() { ! shown_window POPUP_MENU >/dev/null; }
wait_for 15 menu_closed || fail "the tray icon's menu did not close"

# A second start pops the menu up over the pet; its third item opens Preferences on the pet.
XDG_DATA_HOME="$tmp/data" timeout 60 "$program" </dev/null >"$tmp/out2" 2>"$tmp/err2" ||
    fail "the second start ended with $?"
wait_for 30 shown_window POPUP_MENU >/dev/null || fail "the second start showed no menu"
xdotool key Down Down Down Return

# "Start over" sits at the same place of the Preferences window (the normal window named as the
# pet's) while the page keeps its layout; it is clicked until its question comes up (the page may
# still be loading).
preferences() {
    local w pet
    pet=$(find_pet) || return 1
    for w in $(xdotool search --onlyvisible --name '^Pondrik$' 2>/dev/null); do
        if [ "$w" != "$pet" ] && xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q '_NET_WM_WINDOW_TYPE_NORMAL\b'; then
            echo "$w"
            return 0
        fi
    done
    return 1
}
question() { xdotool search --onlyvisible --name '^Start over\?$' 2>/dev/null | head -n1; }
asked() {
    local w
    w=$(preferences) || return 1
    xdotool mousemove --window "$w" 173 330 click 1
    sleep 1
    [ -n "$(question)" ]
}
wait_for 60 asked || fail "Preferences did not ask to start over"
# Another program was in use before (a click in it); the introduction after the restart comes in
# front of it all the same, as the user asked for it after that click.
xterm -title other-program -geometry 100x40+0+0 </dev/null >/dev/null 2>&1 &
other=$!
other_window() { xdotool search --onlyvisible --name '^other-program$' 2>/dev/null | head -n1; }
wait_for 30 other_window >/dev/null || fail "the other program's window did not appear"
xdotool mousemove --window "$(other_window)" 50 50 click 1
sleep 0.5
xdotool windowactivate "$(question)" 2>/dev/null
old=$pid
xdotool key Return

# The program restarts: a new process takes the pet window, the introduction and the tray.
successor() {
    local id p
    id=$(find_pet) || return 1
    p=$(window_pid "$id")
    [ -n "$p" ] && [ "$p" != "$old" ] && pid=$p
}
deadline=$((SECONDS + 60))
until successor; do
    [ $SECONDS -lt $deadline ] || fail "the program did not start again"
    sleep 0.2
done
started "restart"
intro_in_front() {
    local active
    active=$(xprop -root _NET_ACTIVE_WINDOW 2>/dev/null | sed -n 's/.*# //p')
    [ -n "$active" ] && [ "$(window_pid "$((active))")" = "$pid" ] &&
        xprop -id "$active" WM_NAME 2>/dev/null | grep -q '"Welcome to Pondrik"'
}
wait_for 15 intro_in_front || fail "the introduction after the restart is not in front"
end_helper "$other"
# The program before the restart has ended by itself (a child of this script, it waits here
# to be reaped).
ended() { [[ ! -e /proc/$old || $(ps -o stat= -p "$old") == Z* ]]; }
deadline=$((SECONDS + 15))
until ended; do
    [ $SECONDS -lt $deadline ] || fail "the program before the restart still runs"
    sleep 0.1
done
wait "$old" || fail "the program before the restart ended with $?"
stop_program
if toolkit_warnings "$tmp/err" "$tmp/err2"; then
    fail "a library printed warnings"
fi
echo "toolkit warnings: none at start, second start, restart and quit"
