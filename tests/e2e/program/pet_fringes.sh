#!/usr/bin/env bash
# pet_fringes.sh PONDRIK FRAME_MATCH CLIP_FOLDER: without a compositing manager the window is cut
# to the pet's outline, and the outline changes together with the picture: hardly a screenshot of
# the coding pet shows the black of the window's transparent pixels at its edges (a cut made before or
# after its picture), and through a break's clips the screenshots show one picture of them, not
# parts of the pictures before it (doubled arms and heads). A terminal is in front
# (the pet codes) and the pomodoro, resumed from the pages' session snapshot, is seconds from its
# end, so the break comes within the test. The screenshots of a failed run are kept and named.
# Run it through tests/support/with-xvfb.sh inside dbus-run-session.
set -uo pipefail
program=$1
matcher=$2
clips=$3
tmp=$(mktemp -d)
pid= terminal= failed=
source "$(dirname "$0")/pet_shots.sh"

# Where the page draws over the clip: the break's caption, and the bar with its countdown.
caption=80,44,140,26
bar=100,230,110,30
# A fringe or a picture left behind covers hundreds of pixels; the cut edge alone, some dozens.
black_limit=20
limit=300

desktop=42,127,98
convert -size 1280x800 "xc:rgb($desktop)" "$tmp/desktop.png" || fail "no picture for the desktop"
timeout 20 display -window root "$tmp/desktop.png" 2>/dev/null
composited && fail "a compositing manager holds the screen"

snapshot=$(printf '{"state":"coding","stateElapsedMs":100000,"sessionElapsedMs":1430000,"sessionActive":true,"intentPromptShown":true,"committedIntentText":null,"currentPomodoroNumber":1,"savedAt":%s}' \
    "$(($(date +%s) * 1000))")
returning_data "$tmp/data" pondrik-session-snapshot "$snapshot"
mkdir -p "$tmp/runtime" "$tmp/shots"
chmod 700 "$tmp/runtime"
# The activity is sampled every two seconds; a terminal in front is coding.
xterm -geometry 60x10+0+0 &
terminal=$!
sleep 1
XDG_DATA_HOME="$tmp/data" XDG_RUNTIME_DIR="$tmp/runtime" "$program" </dev/null >"$tmp/out" 2>"$tmp/err" &
pid=$!
id=$(wait_for 60 find_pet) || fail "the pet window did not appear"
cut_to_shape() { timeout 10 xwininfo -id "$id" -shape 2>/dev/null | grep -q "Window shape extents"; }
wait_for 60 cut_to_shape || fail "the window was not cut to the pet"
read -r _ screen_height < <(xdotool getdisplaygeometry)
size=300

# shot FILE: the window's part on the screen, where it is now.
shot() {
    local X Y WIDTH HEIGHT
    eval "$(xdotool getwindowgeometry --shell "$id")" || return 1
    [ "$WIDTH" = $size ] && [ "$HEIGHT" = $size ] || return 1
    import -window root -crop "${size}x$((Y + size > screen_height ? screen_height - Y : size))+$X+$Y" \
        +repage "$1" 2>/dev/null
}
# black FILE: how many of the screenshot's pixels are pure black, outside the overlays (the
# timer's and countdown's pills are black at more than half opacity, and show so).
black() {
    local cover=() r x y w h
    for r in "$caption" "$bar"; do
        IFS=, read -r x y w h <<<"$r"
        cover+=(-draw "rectangle $x,$y $((x + w - 1)),$((y + h - 1))")
    done
    convert "$1" -fill white "${cover[@]}" +opaque black -format "%[fx:round(w*h*(1-mean))]" info: 2>/dev/null
}
closest() {
    "$matcher" --canvas "$size,$size" --background "$desktop" --ignore "$caption" --ignore "$bar" "$@"
}
series() { # NAME COUNT: COUNT screenshots a fifth of a second apart
    for i in $(seq "$2"); do
        shot "$tmp/shots/$1-$(printf %02d "$i").png"
        sleep 0.2
    done
}

wait_for 60 shows coding || fail "the window never showed the coding clip (last screenshot: $last)"
series coding 30
# The break comes 70 s after the start, however quickly the coding pet's screenshots went.
wait_for 120 shows idle-to-break break- || fail "the break's clips never showed (last screenshot: $last)"
series break 40

# The coding pet: hardly a screenshot with a fringe (one in five, at ten pictures a second and
# with the cut made on receipt).
fringed=0
for file in "$tmp"/shots/coding-*.png; do
    count=$(black "$file")
    if [ "${count:-0}" -gt $black_limit ]; then
        echo "$(basename "$file"): $count black pixels"
        fringed=$((fringed + 1))
    fi
done
# The break: its clips change pictures ten times a second under a countdown that changes every
# second (the idle loop stands in while a break clip loads). Each screenshot shows one of their
# pictures, and nothing drawn of another (doubled arms or heads). Its outline may be off: the window
# manager's frame takes each new outline of the window on its own time, and until it does, what
# the old outline held beyond the new one shows the frame's black and the new one is cut to the
# old. On a busy machine up to a screenshot in four caught that (one in forty with no window
# manager under the same load); two in five are allowed.
drawn=0 cut=0
while read -r file best count extra; do
    if [ "$extra" -gt $limit ]; then
        echo "$(basename "$file"): $extra pixels drawn of no picture of the clips (closest: $best)"
        drawn=$((drawn + 1))
    elif [ "$count" -gt $limit ]; then
        echo "$(basename "$file"): $count pixels off the outline of $best"
        cut=$((cut + 1))
    fi
done < <(closest "$clips"/idle.mov "$clips"/*-to-idle.mov "$clips"/idle-to-break*.mov "$clips"/break-*.mov -- "$tmp"/shots/break-*.png)
[ $fringed -le 2 ] || fail "$fringed of 30 screenshots of the coding pet show black fringes"
[ $drawn -le 1 ] || fail "$drawn of 40 screenshots of the break show more than one picture"
[ $cut -le 16 ] || fail "$cut of 40 screenshots of the break show the pet's outline off"
echo "pet fringes: $fringed of 30 screenshots of the coding pet with black fringes; of 40 of the break, $drawn with more than one picture, $cut with the outline off"
