#!/usr/bin/env bash
# pet_trails.sh PONDRIK FRAME_MATCH CLIP_FOLDER: on a composited screen (xcompmgr) the pet window
# shows exactly one picture of its clips at every moment, and nothing of the pictures before it,
# across clip changes: the hello at start, idle, a terminal in front (the change to coding and the
# coding clip), the terminal closed (back to idle). Each screenshot of the window is matched with
# every picture of the animal's clips drawn over the desktop (frame_match); a picture left behind
# shows as pixels that match none. The screenshots of a failed run are kept and named.
# Run it through tests/support/with-xvfb.sh inside dbus-run-session.
set -uo pipefail
program=$1
matcher=$2
clips=$3
tmp=$(mktemp -d)
pid= compositor= terminal= failed=
source "$(dirname "$0")/pet_shots.sh"

# Pixels of a screenshot that may differ from the clip's picture: the power bar, drawn over the
# pet in timed states (coding).
power_bar=100,236,110,20
# A picture left behind covers hundreds of pixels; scaling and rounding alone give none.
limit=20

returning_data "$tmp/data"
mkdir -p "$tmp/runtime" "$tmp/shots"
chmod 700 "$tmp/runtime"
xcompmgr >"$tmp/xcompmgr.log" 2>&1 &
compositor=$!
sleep 1
XDG_DATA_HOME="$tmp/data" XDG_RUNTIME_DIR="$tmp/runtime" "$program" </dev/null >"$tmp/out" 2>"$tmp/err" &
pid=$!
id=$(wait_for 60 find_pet) || fail "the pet window did not appear"
read -r _ screen_height < <(xdotool getdisplaygeometry)
size=300
desktop=

# shot FILE: the window's part on the screen, where it is now (the program moves it to its place
# after start; at its default place it reaches past the screen's bottom edge). The first shot also
# notes the desktop's colour beside the window.
shot() {
    local X Y WIDTH HEIGHT
    eval "$(xdotool getwindowgeometry --shell "$id")" || return 1
    [ "$WIDTH" = $size ] && [ "$HEIGHT" = $size ] || return 1
    if [ -z "$desktop" ]; then
        import -window root -crop "1x1+$((X - 4))+$Y" "$tmp/desktop.png" 2>/dev/null
        desktop=$(convert "$tmp/desktop.png" -format "%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]" info:)
    fi
    import -window root -crop "${size}x$((Y + size > screen_height ? screen_height - Y : size))+$X+$Y" \
        +repage "$1" 2>/dev/null
}
# closest CLIP... -- FILE...: "FILE CLIP#PICTURE MISMATCHED DRAWN" for each screenshot.
closest() {
    "$matcher" --canvas "$size,$size" --background "$desktop" --ignore "$power_bar" "$@"
}
# awaits SECONDS WHAT CLIP_PREFIX...: waits until the window shows one of the clips.
awaits() {
    local secs=$1 what=$2
    shift 2
    wait_for "$secs" shows "$@" || fail "the window never showed $what alone (last screenshot: $last)"
}
# series NAME COUNT: COUNT screenshots a quarter of a second apart.
series() {
    for i in $(seq "$2"); do
        shot "$tmp/shots/$1-$(printf %02d "$i").png"
        sleep 0.25
    done
}

awaits 60 "the hello or idle clip" hello idle
series start 12
# The activity is sampled every two seconds; a terminal in front is coding.
xterm -geometry 60x10+0+0 &
terminal=$!
awaits 60 "the coding clip with a terminal in front" idle-to-coding coding
series coding 16
kill "$terminal"
wait "$terminal" 2>/dev/null
terminal=
awaits 60 "the idle clip after the terminal closed" coding-to-idle idle
series idle 12

bad=0
while read -r file best count _; do
    if [ "$count" -gt $limit ]; then
        echo "$(basename "$file"): $count pixels match no picture of the clips (closest: $best)"
        bad=$((bad + 1))
    fi
done < <(closest "$clips"/*.mov -- "$tmp"/shots/[a-z]*-[0-9]*.png)
[ $bad -eq 0 ] || fail "$bad screenshots show more than one picture of the clips"
echo "pet trails: every screenshot shows exactly one picture of the clips"
