# Sourced by the end-to-end scripts: waiting for the program (its process id in $pid) and
# finding its pet window. The caller defines fail.
# wait_for SECONDS COMMAND...: runs COMMAND every tenth of a second until it succeeds; fails after
# SECONDS or when the program has ended.
wait_for() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ $SECONDS -ge $deadline ] && return 1
        kill -0 "$pid" 2>/dev/null || fail "the program ended early"
        sleep 0.1
    done
}
# The pet window's id, once it is mapped: the visible 300 x 300 window of that name (the tray's
# fallback icon window bears the name too).
find_pet() {
    local candidate geometry
    for candidate in $(xdotool search --onlyvisible --name '^Pondrik$' 2>/dev/null); do
        geometry=$(xdotool getwindowgeometry --shell "$candidate" 2>/dev/null) || continue
        if [[ $geometry == *WIDTH=300*HEIGHT=300* ]]; then
            echo "$candidate"
            return 0
        fi
    done
    return 1
}
# shown_window TYPE: the id of a viewable window of ours whose _NET_WM_WINDOW_TYPE is TYPE.
shown_window() {
    local w
    for w in $(xdotool search --onlyvisible --class '^pondrik$' 2>/dev/null); do
        if xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q "_NET_WM_WINDOW_TYPE_$1\b"; then
            echo "$w"
            return 0
        fi
    done
    return 1
}
# stop_program: ends the program ($pid) and the processes it started (WebKit's), as the window
# manager's quit would; whatever still runs 10 s later is killed outright, so that no test waits on
# a program that hangs in its shutdown, and nothing is left holding the test's display or output.
declare -F tree_pids >/dev/null || source "$(dirname "${BASH_SOURCE[0]}")/../../../tools/bench/pet_bench_lib.sh"
stop_program() {
    [ -n "${pid:-}" ] || return 0
    local tree
    tree=$(tree_pids "$pid")
    kill "$pid" 2>/dev/null
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -9 $tree 2>/dev/null
    wait "$pid" 2>/dev/null
    pid=
}
# owned SELECTION: some client owns the X selection SELECTION (a compositing manager
# _NET_WM_CM_S0, a system tray _NET_SYSTEM_TRAY_S0).
owned() {
    python3 - "$1" <<'EOF'
import ctypes, sys
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XInternAtom.restype = ctypes.c_ulong
x.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XGetSelectionOwner.restype = ctypes.c_ulong
display = x.XOpenDisplay(None)
sys.exit(0 if display and x.XGetSelectionOwner(display, x.XInternAtom(display, sys.argv[1].encode(), 0)) else 1)
EOF
}
# end_helper PID: ends a program the test started beside ours (a tray, a compositing manager), if
# any, and waits for it.
end_helper() {
    [ -n "$1" ] || return 0
    kill "$1" 2>/dev/null
    wait "$1" 2>/dev/null
}
# composited: a compositing manager owns the screen's selection, which GTK reads.
composited() { owned _NET_WM_CM_S0; }
# toolkit_warnings FILE...: prints the warnings and critical messages that GLib's log wrote into
# FILE... (GTK's, GDK's, GLib's, WebKit's or any other library's on GLib, from any process);
# fails when there are none.
toolkit_warnings() {
    grep -hE '^\([^)]*\): [A-Za-z0-9_.-]+-(CRITICAL|WARNING) \*\*' "$@" 2>/dev/null
}
