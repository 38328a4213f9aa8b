#!/usr/bin/env bash
# e2e.sh PONDRIK PROBE TRAY_HOST: starts the program on the current X display (run it through
# tests/support/with-xvfb.sh), each case with a fresh XDG_DATA_HOME, and checks what it did.
set -uo pipefail
program=$1
# The program with a pet page that notes each event reaching it in goal_state.json ("fired_kinds").
probe=$2
# A stand-in tray on the session bus that clicks items of the tray icon's menu by label.
tray_host=$3
# Reads what the screen shows in a rectangle.
screen_probe=$4
tmp=$(mktemp -d)
pid= term=
apps=()
cleanup() {
    [ -n "$term" ] && kill "$term" 2>/dev/null
    [ -n "${apps[*]:-}" ] && kill "${apps[@]}" 2>/dev/null
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    echo "--- standard error (last lines)"; tail -n 30 "$run/err"
    exit 1
}

# prepare NAME [config.json text]: a fresh data directory.
prepare() {
    run="$tmp/$1"
    data="$run/data/com.brightfen.pondrik"
    mkdir -p "$data"
    [ -n "${2:-}" ] && printf '%s' "$2" >"$data/config.json"
    return 0
}
# launch [PROGRAM]: the program (or the probe) in the background on the prepared directory. Its
# configuration folder is the case's too, where it would register its browser host.
launch() {
    XDG_DATA_HOME="$run/data" XDG_CONFIG_HOME="$run/config" "${1:-$program}" </dev/null >"$run/out" 2>"$run/err" &
    pid=$!
}
start() {
    prepare "$@"
    launch
}
# has_record PATTERN: a line of today's day log matches PATTERN (grep -E).
has_record() { cat "$data"/sessions/*.jsonl 2>/dev/null | grep -Eq "$1"; }
# page_got EVENT: the probe's pet page noted EVENT.
page_got() { grep -q "\"$1\"" "$data/goal_state.json" 2>/dev/null; }
# quit: ends the program the way the window manager would ask, and waits for it.
quit() {
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    pid=
}
# wait_for, find_pet and toolkit_warnings.
source "$(dirname "$0")/program_wait.sh"
pet_window() {
    local id deadline=$((SECONDS + 30))
    until id=$(find_pet); do
        [ $SECONDS -ge $deadline ] && fail "the pet window did not appear"
        kill -0 "$pid" 2>/dev/null || fail "the program ended early"
        sleep 0.1
    done
    echo "$id"
}
# stop: waits for the program to end by itself and checks its status.
expect_exit() { # status
    local deadline=$((SECONDS + 15))
    while kill -0 "$pid" 2>/dev/null; do
        [ $SECONDS -ge $deadline ] && fail "the program did not end"
        sleep 0.1
    done
    wait "$pid"
    local status=$?
    pid=
    [ "$status" = "$1" ] || fail "exit status $status, expected $1"
}

# --- The pet window at the bottom-right corner of the work area, above others, on all desktops.
# The window manager announces the work area a little after itself.
for _ in $(seq 100); do
    xprop -root _NET_WORKAREA 2>/dev/null | grep -q ' = ' && break
    sleep 0.1
done
read -r _ _ area_w area_h _ < <(xprop -root _NET_WORKAREA | sed 's/.*= //; s/,//g')
# The part of the window left on screen at its place, as it looks before the program starts.
on_screen=($((area_w - 260)) $((area_h - 260)) 260 260)
"$screen_probe" save "$tmp/desktop.rgb" "${on_screen[@]}" || fail "cannot read the screen"
start window '{"llm_enabled": false}'
id=$(pet_window)
# The window reaches 40 pixels past the corner (scale 1); the placement follows the mapping.
X= Y=
placed() {
    local geometry
    geometry=$(xdotool getwindowgeometry --shell "$id" 2>/dev/null) || return 1
    eval "$geometry"
    [ "$X" = $((area_w - 260)) ] && [ "$Y" = $((area_h - 260)) ]
}
wait_for 15 placed || fail "pet window at $X,$Y, work area ${area_w}x${area_h}"
state=$(xprop -id "$id" _NET_WM_STATE)
[[ $state == *_NET_WM_STATE_ABOVE* ]] || fail "the pet window is not above others: $state"
[[ $(xprop -id "$id" _NET_WM_DESKTOP) == *4294967295* ]] || fail "the pet window is not on all desktops"
# What the pet draws there (the egg hatching, then the pet) keeps clear of the screen's edges, so
# nothing of it is cut off by them: over three seconds of drawing, no pixel of it reaches the last
# column or row of the screen.
box=none
pet_drawn() { box=$("$screen_probe" drawn "$tmp/desktop.rgb" "${on_screen[@]}") && [ "$box" != none ]; }
wait_for 30 pet_drawn || fail "nothing drawn in the pet window's place"
right=0 bottom=0
for _ in $(seq 15); do
    read -r _ _ x1 y1 <<<"$box"
    [ "$x1" -gt "$right" ] && right=$x1
    [ "$y1" -gt "$bottom" ] && bottom=$y1
    sleep 0.2
    box=$("$screen_probe" drawn "$tmp/desktop.rgb" "${on_screen[@]}")
    [ "$box" = none ] && box="0 0 0 0"
done
[ "$right" -lt $((area_w - 1)) ] && [ "$bottom" -lt $((area_h - 1)) ] ||
    fail "the pet reaches the screen's edge: drawn up to $right,$bottom on a ${area_w}x${area_h} screen"
# With the language-model link turned off, its two lines stand first, in this order.
first=$(grep -m2 '^\[llm\]' "$run/err")
[ "$first" = '[llm] disabled in user config
[llm] helper binary not found at "/nonexistent", disabled' ] || fail "language-model lines: $first"
# The data directory is private.
[ "$(stat -c %a "$data")" = 700 ] || fail "data directory mode $(stat -c %a "$data")"
# Quit from the keyboard in the pet window. A busy window manager may drop an activation, so the
# pet window is activated until it is the active one, and the key is pressed again while the
# program runs.
active() {
    xdotool windowactivate "$id" 2>/dev/null
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$id" ]
}
ended() { ! kill -0 "$pid" 2>/dev/null; }
quit_from_keyboard() {
    for _ in 1 2 3; do
        wait_for 10 active || fail "the pet window does not become active"
        xdotool key ctrl+q
        deadline=$((SECONDS + 5))
        until ended || [ $SECONDS -ge $deadline ]; do sleep 0.1; done
        ended && break
    done
    expect_exit 0
}
quit_from_keyboard
[ ! -s "$run/out" ] || fail "standard output is not empty: $(head -c 300 "$run/out")"

# --- A pause whose deadline passed while the program was not running ends at the first pass.
prepare expired '{"llm_enabled": false}'
printf '{"until_secs": 1}' >"$data/pause_state.json"
launch
wait_for 15 has_record '"type":"pause-end"' || fail "no pause-end record"
wait_for 5 grep -qx '{}' "$data/pause_state.json" || fail "pause state: $(cat "$data/pause_state.json")"
quit

# --- A timed pause that runs out while the pet page listens: "tracking-resumed" reaches the page.
# The page must be listening before the deadline; how long it takes to get there on this machine
# now is measured first, so that a busy machine gets a later deadline.
prepare warmup '{"llm_enabled": false}'
began=$SECONDS
launch "$probe"
wait_for 60 page_got ready || fail "the probe page did not start"
load_secs=$((SECONDS - began + 1))
# The commands find the language-model link, the summary and the goal state that start-up registered.
wait_for 30 page_got commands-answer || fail "commands: $(cat "$data/goal_state.json")"
quit
prepare resumed '{"llm_enabled": false}'
deadline=$(($(date +%s) + 2 * load_secs + 3))
printf '{"until_secs": %d}' "$deadline" >"$data/pause_state.json"
launch "$probe"
wait_for 60 page_got ready || fail "the probe page did not start"
[ "$(date +%s)" -lt "$deadline" ] || fail "the page was not ready before the deadline (machine too busy)"
wait_for 30 page_got tracking-resumed || fail "tracking-resumed did not reach the pet page: $(cat "$data/goal_state.json")"
has_record '"type":"pause-end"' || fail "no pause-end record"
quit

# --- A prompt window closed from the window manager before its page hears close requests: the
# program tells "intent-closed" in its place, and then quits with no web process left behind.
prepare unheard '{"llm_enabled": false, "work_profile": "probe-unheard-close"}'
launch "$probe"
wait_for 60 page_got ready || fail "the probe page did not start"
unheard_window() { xdotool search --onlyvisible --name '^Unheard$' 2>/dev/null | head -n1 | grep .; }
wait_for 30 unheard_window || fail "the prompt window did not appear: $(cat "$data/goal_state.json")"
prompt=$(unheard_window)
page_got intent-closed && fail "intent-closed before the window closed"
for _ in 1 2 3; do
    xdotool windowactivate --sync "$prompt" key alt+F4 2>/dev/null
    wait_for 5 bash -c '! xdotool search --onlyvisible --name "^Unheard$" >/dev/null 2>&1' && break
done
wait_for 15 page_got intent-closed || fail "no intent-closed after the close: $(cat "$data/goal_state.json")"
web_processes=$(pgrep -P "$pid" | tr '\n' ' ')
id=$(pet_window)
quit_from_keyboard
sleep 2
for p in $web_processes; do
    kill -0 "$p" 2>/dev/null && fail "process $p ($(cat /proc/"$p"/comm 2>/dev/null)) outlived the program"
done
grep -q "didn't exit as expected" "$run/err" && fail "a web process did not end with the program"

# --- First run: the pet page hatches and opens the onboarding window, which comes up in front and
# takes the focus. The program's own windows are looked past, so nothing is logged for them, but the
# monitor runs all the same: a terminal brought in front of the wizard is coding. The terminal is
# activated only once the wizard has come up, else the wizard takes the focus from it, maybe before
# a pass. The monitor samples every 2 s; the waits allow for a busy machine.
start coding '{"llm_enabled": false}'
pet_window >/dev/null
onboarding_active() {
    local w
    w=$(xdotool search --onlyvisible --name '^Welcome to Pondrik$' 2>/dev/null | head -n1)
    [ -n "$w" ] && [ "$(xdotool getactivewindow 2>/dev/null)" = "$w" ]
}
wait_for 60 onboarding_active || fail "the onboarding window did not come up in front"
# Nothing had the focus at the first pass (the window manager does not give it to the pet window),
# whatever window of the previous case had it.
wait_for 10 has_record '"type":"activity","ts":"[^"]*","state":"idle","bundle_id":null' ||
    fail "no idle record from the first pass: $(cat "$data"/sessions/*.jsonl 2>/dev/null)"
xterm -title e2e-terminal -e sleep 120 &
term=$!
terminal_active() {
    local t
    t=$(xdotool search --onlyvisible --name '^e2e-terminal$' 2>/dev/null | head -n1) || return 1
    [ -n "$t" ] || return 1
    xdotool windowactivate "$t" 2>/dev/null
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$t" ]
}
wait_for 30 terminal_active || fail "the terminal did not become active"
wait_for 10 has_record '"type":"activity".*"state":"coding"' || fail "no coding record: $(tail -n 3 "$data"/sessions/*.jsonl)"
! has_record '"bundle_id":"com\.brightfen\.pondrik"' || fail "the program's own window was logged"
kill "$term" 2>/dev/null
term=
quit

# --- Applications in front are recorded under their own identifiers (their desktop entries' ids),
# with the states the built-in groups give: xterm coding, Mousepad (a text editor) writing,
# Chromium browsing. Then, in a run whose rules name Mousepad's identifier, the rule decides.
# bring_to_front NAME: activates the visible window whose title matches NAME (grep -E).
bring_to_front() {
    local w
    w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1)
    [ -n "$w" ] || return 1
    xdotool windowactivate "$w" 2>/dev/null
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$w" ]
}
# in_front NAME PATTERN: the window NAME is kept in front until a record matching PATTERN follows.
front_and_recorded() { bring_to_front "$1" && has_record "$2"; }
in_front() {
    wait_for 30 front_and_recorded "$1" "$2" || fail "no record $2 for \"$1\": $(tail -n 3 "$data"/sessions/*.jsonl)"
}
shown() { xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
start_apps() {
    HOME="$run/home" mousepad --disable-server "$run/notes.txt" >"$run/mousepad.log" 2>&1 &
    apps+=($!)
    HOME="$run/home" chromium --no-sandbox --no-first-run --no-default-browser-check --disable-gpu \
        --password-store=basic --user-data-dir="$run/home/chromium" about:blank >"$run/chromium.log" 2>&1 &
    apps+=($!)
    # Each takes the focus when it comes up; the test hands it round only once all are there.
    wait_for 60 shown 'notes\.txt - Mousepad$' || fail "Mousepad did not come up: $(cat "$run/mousepad.log")"
    wait_for 60 shown 'Chromium$' || fail "Chromium did not come up: $(tail -n 5 "$run/chromium.log")"
}
stop_apps() {
    kill "${apps[@]}" "$term" 2>/dev/null
    wait "${apps[@]}" "$term" 2>/dev/null
    apps=() term=
}
start identity '{"llm_enabled": false}'
mkdir -p "$run/home" && touch "$run/notes.txt"
pet_window >/dev/null
wait_for 60 onboarding_active || fail "the onboarding window did not come up in front"
xterm -title e2e-terminal -e sleep 120 &
term=$!
start_apps
in_front '^e2e-terminal$' '"state":"coding","bundle_id":"[^"]*xterm"'
in_front 'notes\.txt - Mousepad$' '"state":"writing","bundle_id":"org\.xfce\.mousepad"'
in_front 'Chromium$' '"state":"browsing","bundle_id":"chromium"'
! has_record '"bundle_id":"com\.' || fail "a stand-in identifier was logged: $(grep -h '"bundle_id":"com\.' "$data"/sessions/*.jsonl | head -n 3)"
stop_apps
quit
prepare identity-rule '{"llm_enabled": false, "app_rules": [{"pattern": "mousepad", "category": "reading"}]}'
mkdir -p "$run/home" && touch "$run/notes.txt"
launch
pet_window >/dev/null
wait_for 60 onboarding_active || fail "the onboarding window did not come up in front"
start_apps
in_front 'notes\.txt - Mousepad$' '"state":"reading","bundle_id":"org\.xfce\.mousepad"'
stop_apps
quit

# --- A pause preset chosen from the tray menu, then Quit from it. Needs a session bus.
if [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
    prepare tray '{"llm_enabled": false}'
    coproc HOST { "$tray_host" 2>"$run/host-err"; }
    host_pid=$HOST_PID
    read -r -t 30 -u "${HOST[0]}" answer && [ "$answer" = watching ] || fail "the tray stand-in did not start: $(cat "$run/host-err")"
    launch
    read -r -t 60 -u "${HOST[0]}" answer && [ "$answer" = item ] || fail "no tray icon registered"
    click() {
        echo "$1" >&"${HOST[1]}"
        read -r -t 30 -u "${HOST[0]}" answer && [ "$answer" = clicked ] || fail "tray item \"$1\": ${answer:-no answer}"
    }
    # Hidden and shown again, the pet comes back where it was: at its place, and where it was moved.
    id=$(pet_window)
    at() { # X Y: the pet window is shown there
        local geometry X= Y=
        geometry=$(xdotool getwindowgeometry --shell "$id" 2>/dev/null) || return 1
        eval "$geometry"
        [ "$X" = "$1" ] && [ "$Y" = "$2" ]
    }
    gone() { ! xdotool search --onlyvisible --name '^Pondrik$' 2>/dev/null | grep -qx "$id"; }
    read -r _ _ area_w area_h _ < <(xprop -root _NET_WORKAREA | sed 's/.*= //; s/,//g')
    for place in "$((area_w - 260)) $((area_h - 260))" "200 150"; do
        read -r px py <<<"$place"
        xdotool windowmove "$id" "$px" "$py"
        wait_for 15 at "$px" "$py" || fail "the pet window is not at $px,$py before hiding"
        click "Hide"
        wait_for 15 gone || fail "Hide left the pet window on screen"
        click "Show"
        wait_for 15 at "$px" "$py" ||
            fail "shown again at $(xdotool getwindowgeometry "$id" | grep Position), not at $px,$py"
    done
    click "For 15 Minutes"
    wait_for 15 has_record '"type":"pause-start","ts":"[^"]*","until":"' || fail "no timed pause-start record"
    until_secs=$(sed -n 's/.*"until_secs": *\([0-9]*\).*/\1/p' "$data/pause_state.json")
    now=$(date +%s)
    [ -n "$until_secs" ] && [ $((until_secs - now)) -gt 800 ] && [ $((until_secs - now)) -le 900 ] ||
        fail "pause state: $(cat "$data/pause_state.json")"
    click "Quit"
    expect_exit 0
    exec {HOST[1]}>&-
    kill "$host_pid" 2>/dev/null
else
    echo "no session bus: the tray menu is not checked"
fi

# --- A second start hands itself to the running program, which shows the pet and pops its menu up:
# "Lock in Place" (and every other action) is reachable without a tray. Needs a session bus.
if [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
    prepare again '{"llm_enabled": false}'
    launch "$probe"
    wait_for 60 page_got ready || fail "the probe page did not start"
    XDG_DATA_HOME="$run/data" "$probe" </dev/null >"$run/out2" 2>"$run/err2" || fail "the second start ended with $?"
    [ ! -s "$run/out2" ] || fail "the second start wrote to standard output"
    menu_shown() {
        local w
        for w in $(xdotool search --onlyvisible --name '^Pondrik$' 2>/dev/null); do
            xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q POPUP_MENU && return 0
        done
        return 1
    }
    wait_for 30 menu_shown || fail "the menu did not pop up"
    # The first item, then six items down: "Lock in Place (Click-Through)".
    xdotool key Down Down Down Down Down Down Down Return
    wait_for 15 page_got toggle-click-through || fail "no toggle-click-through: $(cat "$data/goal_state.json")"
    quit
else
    echo "no session bus: the second start is not checked"
fi

# No case made a library on GLib (GTK, GLib, WebKit...) print a warning or critical message.
if toolkit_warnings "$tmp"/*/err "$tmp"/*/err2; then
    fail "a library printed warnings"
fi

echo "program e2e: all checks passed"
